#include "chat/search/ftsdecoders.h"

#include <algorithm>
#include <optional>
#include <type_traits>

#include "chat/model/member.h"
#include "chat/model/tcard.h"
#include "chat/model/tcontact.h"
#include "chat/model/tgroup.h"
#include "chat/model/tmessage.h"
#include "chat/model/tsession.h"
#include "chat/model/ttopic.h"
#include "chat/search/flatrow.h"
#include "common/json.h"

namespace lvrx {
namespace {

// A row of the chat database as a JSON object, read by column name.
class StoredRow {
 public:
  explicit StoredRow(std::string_view objData) : object_(parseJsonOrNull(objData)) {}

  explicit operator bool() const { return object_.isObject(); }
  const Json::Value& object() const { return object_; }

  // A column that is missing or of another type reads as 0 or the empty text.
  template <typename Field>
  bool read(std::string_view column, Field& field) const {
    if constexpr (std::is_same_v<Field, std::string>) {
      field = readString(object_, column);
    } else {
      field = static_cast<Field>(readInt64(object_, column));
    }
    return true;
  }

 private:
  const Json::Value object_;
};

}  // namespace

SessionPtr ftsObjToSession(std::string_view objData) {
  const StoredRow row(objData);
  if (!row) return nullptr;
  auto session = std::make_shared<TSession>();
  session->fromJson(row.object());
  // `fromJson` knows the peer under another spelling than the column's.
  session->talkerQuarid = readString(row.object(), "talkerQuarid", session->talkerQuarid);
  return session;
}

GroupPtr ftsObjToGroup(std::string_view objData) {
  const StoredRow row(objData);
  if (!row) return nullptr;
  auto group = std::make_shared<TGroup>();
  row.read("groupQuarid", group->groupQuarid);
  row.read("groupName", group->groupName);
  row.read("groupNamePinyin", group->groupNamePinyin);
  row.read("avatar", group->avatar);
  row.read("myQuarid", group->myQuarid);
  row.read("creatorQuarid", group->creatorQuarid);
  row.read("creatorCard", group->creatorCard);
  row.read("groupCard", group->groupCard);
  row.read("agentPubKey", group->agentPubKey);
  row.read("sharedKey", group->sharedKey);
  row.read("createTime", group->createTime);
  row.read("currNum", group->currNum);
  row.read("chatType", group->chatType);
  row.read("remarkName", group->remarkName);
  row.read("remarkNamePinYin", group->remarkNamePinYin);
  return group;
}

CardPtr ftsObjToCard(std::string_view objData) {
  const StoredRow row(objData);
  if (!row) return nullptr;
  auto card = std::make_shared<TCard>();
  row.read("quarid", card->quarid);
  row.read("name", card->name);
  row.read("namePinyin", card->namePinyin);
  row.read("avatar", card->avatar);
  row.read("cardId", card->cardId);
  row.read("content", card->content);
  row.read("editable", card->editable);
  row.read("ext", card->ext);
  row.read("title", card->title);
  row.read("org", card->org);
  row.read("isOrg", card->isOrg);
  row.read("isDefault", card->isDefault);
  return card;
}

TopicPtr ftsObjToTopic(std::string_view objData) {
  const StoredRow row(objData);
  if (!row) return nullptr;
  auto topic = std::make_shared<TTopic>();
  row.read("sessionId", topic->sessionId);
  row.read("myQuarid", topic->myQuarid);
  row.read("proposerQuarid", topic->proposerQuarid);
  row.read("receiverQuarids", topic->receiverQuarids);
  row.read("ccQuarids", topic->ccQuarids);
  row.read("title", topic->title);
  row.read("titlePinyin", topic->titlePinyin);
  row.read("lastMsgId", topic->lastMsgId);
  row.read("content", topic->content);
  row.read("ext", topic->ext);
  row.read("draft", topic->draft);
  row.read("createTime", topic->createTime);
  row.read("lastMsgTime", topic->lastMsgTime);
  row.read("seqId", topic->seqId);
  row.read("unreadReplyCount", topic->unreadReplyCount);
  row.read("replyCount", topic->replyCount);
  row.read("lastEventSeqId", topic->lastEventSeqId);
  row.read("bodyType", topic->bodyType);
  row.read("aliveStatus", topic->aliveStatus);
  row.read("status", topic->status);
  row.read("readed", topic->readed);
  row.read("sessionStatus", topic->sessionStatus);
  return topic;
}

ContactPtr ftsObjToContact(std::string_view objData) {
  const StoredRow row(objData);
  if (!row) return nullptr;
  auto contact = std::make_shared<TContact>();
  row.read("type", contact->type);
  row.read("quarid", contact->quarid);
  row.read("myQuarid", contact->myQuarid);
  row.read("cardContent", contact->cardContent);
  row.read("myCardId", contact->myCardid);
  row.read("pubKey", contact->pubKey);
  row.read("isEmail", contact->isEmail);
  row.read("status", contact->status);
  row.read("src", contact->src);
  row.read("latestCardContent", contact->latestCardContent);
  row.read("ext", contact->ext);
  row.read("namePinyin", contact->namePinyin);
  row.read("name", contact->name);
  row.read("avatar", contact->avatar);
  row.read("title", contact->title);
  row.read("org", contact->org);
  row.read("srcUrl", contact->srcUrl);
  row.read("detailUrl", contact->detailUrl);
  return contact->type != ContactType::Group ? contact : nullptr;
}

namespace {

// Null also where `row` cannot read a column as the library would.
template <typename Row>
MessagePtr messageFromRow(const Row& row) {
  auto message = std::make_shared<TMessage>();
  const bool read =
      row.read("aliveStatus", message->aliveStatus) && row.read("msgId", message->msgId) &&
      row.read("seqId", message->seqId) && row.read("sessionId", message->sessionId) &&
      row.read("from", message->from) && row.read("to", message->to) &&
      row.read("chatType", message->chatType) && row.read("timestamp", message->timestamp) &&
      row.read("msgType", message->msgType) && row.read("bodyType", message->bodyType) &&
      row.read("content", message->content) && row.read("readed", message->readed) &&
      row.read("status", message->status) && row.read("ackStatus", message->ackStatus) &&
      row.read("deliveredToReceiver", message->deliveredToReceiver) &&
      row.read("eventType", message->eventType) && row.read("priority", message->priority) &&
      row.read("fileFormat", message->fileFormat) && row.read("ext", message->ext) &&
      row.read("parentMsgId", message->parentMsgId) && row.read("nickName", message->nickName) &&
      row.read("atQuarids", message->atQuarids);
  if (!read) return nullptr;
  return message;
}

}  // namespace

// Rows are read without a tree where that gives the same, which is nearly always.
MessagePtr ftsObjToMessage(std::string_view objData) {
  MessagePtr message;
  if (const std::optional<FlatRow> flat = FlatRow::scan(objData)) message = messageFromRow(*flat);
  if (!message) {
    const StoredRow row(objData);
    if (!row) return nullptr;
    message = messageFromRow(row);
  }
  return message->aliveStatus == AliveStatus::Live ? message : nullptr;
}

namespace {

// The columns that messageFromRow() reads, in its order.
enum Column {
  kAliveStatus,
  kMsgId,
  kSeqId,
  kSessionId,
  kFrom,
  kTo,
  kChatType,
  kTimestamp,
  kMsgType,
  kBodyType,
  kContent,
  kReaded,
  kStatus,
  kAckStatus,
  kDeliveredToReceiver,
  kEventType,
  kPriority,
  kFileFormat,
  kExt,
  kParentMsgId,
  kNickName,
  kAtQuarids,
  kColumnCount,
  kUnread = kColumnCount,
};

constexpr std::array<std::string_view, kColumnCount> kColumnNames = {
    "aliveStatus", "msgId",     "seqId",      "sessionId", "from",
    "to",          "chatType",  "timestamp",  "msgType",   "bodyType",
    "content",     "readed",    "status",     "ackStatus", "deliveredToReceiver",
    "eventType",   "priority",  "fileFormat", "ext",       "parentMsgId",
    "nickName",    "atQuarids",
};

using Scalar = FlatRow::Scalar;
using Values = std::array<const Scalar*, kColumnCount>;

// FlatRow::readText() without copying: a view, or a JsonText where the text has escapes.
bool readStyledText(const Scalar* value, StyledValue& field) {
  if (!value || std::holds_alternative<std::monostate>(*value)) {
    field = std::string_view();
    return true;
  }
  if (const bool* flag = std::get_if<bool>(value)) {
    field = std::string_view(*flag ? "true" : "false");
    return true;
  }
  const auto* text = std::get_if<FlatRow::Text>(value);
  if (!text || (text->escaped && !text->canonical)) return false;
  field = text->escaped ? StyledValue(JsonText{text->raw}) : StyledValue(text->raw);
  return true;
}

template <typename Field>
bool readColumn(const Values& values, Column column, Field& field) {
  if constexpr (std::is_same_v<Field, StyledValue>) {
    return readStyledText(values[column], field);
  } else {
    int64_t number = 0;
    if (!FlatRow::readNumber(values[column], number)) return false;
    field = static_cast<Field>(number);
    return true;
  }
}

}  // namespace

void sortNewestFirst(FoundMessageList& messages) {
  std::ranges::sort(messages, std::greater(),
                    [](const auto& found) { return found->view.timestamp; });
}

int FoundMessageReader::columnOf(size_t member, std::string_view name) {
  if (member < layout_.size() && layout_[member].first == name) return layout_[member].second;
  const auto* found = std::ranges::find(kColumnNames, name);
  const int column = static_cast<int>(found - kColumnNames.begin());
  layout_.resize(std::max(layout_.size(), member + 1));
  layout_[member] = {std::string(name), column};
  return column;
}

bool FoundMessageReader::readView(std::string_view objData, TMessageView& view) {
  std::array<Scalar, kColumnCount> stored;
  Values values{};
  Scalar unread;
  size_t member = 0;
  const bool scanned = FlatRow::forEachMember(objData, [&](std::string_view name) -> Scalar& {
    const int column = columnOf(member++, name);
    if (column == kUnread) return unread;
    values[column] = &stored[column];
    return stored[column];
  });
  return scanned && readColumn(values, kAliveStatus, view.aliveStatus) &&
         readColumn(values, kMsgId, view.msgId) && readColumn(values, kSeqId, view.seqId) &&
         readColumn(values, kSessionId, view.sessionId) && readColumn(values, kFrom, view.from) &&
         readColumn(values, kTo, view.to) && readColumn(values, kChatType, view.chatType) &&
         readColumn(values, kTimestamp, view.timestamp) &&
         readColumn(values, kMsgType, view.msgType) &&
         readColumn(values, kBodyType, view.bodyType) &&
         readColumn(values, kContent, view.content) && readColumn(values, kReaded, view.readed) &&
         readColumn(values, kStatus, view.status) &&
         readColumn(values, kAckStatus, view.ackStatus) &&
         readColumn(values, kDeliveredToReceiver, view.deliveredToReceiver) &&
         readColumn(values, kEventType, view.eventType) &&
         readColumn(values, kPriority, view.priority) &&
         readColumn(values, kFileFormat, view.fileFormat) && readColumn(values, kExt, view.ext) &&
         readColumn(values, kParentMsgId, view.parentMsgId) &&
         readColumn(values, kNickName, view.nickName) &&
         readColumn(values, kAtQuarids, view.atQuarids);
}

std::unique_ptr<TFoundMessage> FoundMessageReader::read(std::string_view objData) {
  auto found = std::make_unique<TFoundMessage>();
  if (!readView(objData, found->view)) {
    found->view = {};
    found->record = ftsObjToMessage(objData);
    if (!found->record) return nullptr;
    found->view = TMessageView::of(*found->record);
    return found;
  }
  if (found->view.aliveStatus != AliveStatus::Live) return nullptr;
  keepTexts(*found);
  return found;
}

// The view points into the row, which lives no longer than the statement's step.
void FoundMessageReader::keepTexts(TFoundMessage& found) {
  const auto textOf = [](const StyledValue& value) {
    const auto* text = std::get_if<JsonText>(&value);
    return text ? text->escaped : std::get<std::string_view>(value);
  };
  size_t bytes = 0;
  for (const StyledValue* value : found.view.texts()) bytes += textOf(*value).size();
  found.texts.reserve(bytes);
  for (StyledValue* value : found.view.texts()) {
    const std::string_view text = textOf(*value);
    const std::string_view kept(found.texts.data() + found.texts.size(), text.size());
    found.texts += text;
    if (auto* escaped = std::get_if<JsonText>(value)) {
      escaped->escaped = kept;
    } else {
      *value = kept;
    }
  }
}

MemberPtr ftsObjToGroupMember(std::string_view objData) {
  const StoredRow row(objData);
  if (!row) return nullptr;
  auto member = std::make_shared<Member>();
  row.read("groupQuarid", member->groupQuarid);
  row.read("memberQuarid", member->memberQuarid);
  row.read("cardContent", member->cardContent);
  row.read("memberName", member->memberName);
  row.read("memberNamePinYin", member->memberNamePinYin);
  row.read("searchAbleContent", member->searchAbleContent);
  row.read("ext", member->ext);
  row.read("status", member->status);
  row.read("remarkName", member->remarkName);
  row.read("remarkNamePinYin", member->remarkNamePinYin);
  member->amIadmin = readBool(row.object(), "amIadmin") ? MemberRole::Admin : MemberRole::Ordinary;
  return member->status == MemberStatus::Active ? member : nullptr;
}

}  // namespace lvrx
