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

// FlatRow::readText() without copying: a JsonText where the text stands as the answer writes it,
// so that it is copied as it stands, else a view of a text without escapes.
bool readStyledText(const FlatRow::Text& text, StyledValue& field) {
  if (text.canonical) {
    field = JsonText{text.raw};
  } else if (!text.escaped) {
    field = text.raw;
  } else {
    return false;
  }
  return true;
}

bool readStyledText(const Scalar& value, StyledValue& field) {
  if (const auto* text = std::get_if<FlatRow::Text>(&value)) {
    return readStyledText(*text, field);
  } else if (const bool* flag = std::get_if<bool>(&value)) {
    field = std::string_view(*flag ? "true" : "false");
  } else if (std::holds_alternative<std::monostate>(value)) {
    field = std::string_view();
  } else {
    return false;
  }
  return true;
}

template <typename Field>
bool readNumber(const Scalar& value, Field& field) {
  int64_t number = 0;
  if (!FlatRow::readNumber(&value, number)) return false;
  field = static_cast<Field>(number);
  return true;
}

// The view's field for a text column, else null.
StyledValue TMessageView::*textField(int column) {
  switch (column) {
    case kMsgId:
      return &TMessageView::msgId;
    case kSessionId:
      return &TMessageView::sessionId;
    case kFrom:
      return &TMessageView::from;
    case kTo:
      return &TMessageView::to;
    case kContent:
      return &TMessageView::content;
    case kFileFormat:
      return &TMessageView::fileFormat;
    case kExt:
      return &TMessageView::ext;
    case kParentMsgId:
      return &TMessageView::parentMsgId;
    case kNickName:
      return &TMessageView::nickName;
    case kAtQuarids:
      return &TMessageView::atQuarids;
    default:
      return nullptr;
  }
}

// What messageFromRow() reads from the column, into the view; false where the view cannot show
// it as that would.
bool readColumn(int column, const Scalar& value, TMessageView& view) {
  if (StyledValue TMessageView::*const field = textField(column)) {
    return readStyledText(value, view.*field);
  }
  switch (column) {
    case kAliveStatus:
      return readNumber(value, view.aliveStatus);
    case kSeqId:
      return readNumber(value, view.seqId);
    case kChatType:
      return readNumber(value, view.chatType);
    case kTimestamp:
      return readNumber(value, view.timestamp);
    case kMsgType:
      return readNumber(value, view.msgType);
    case kBodyType:
      return readNumber(value, view.bodyType);
    case kReaded:
      return readNumber(value, view.readed);
    case kStatus:
      return readNumber(value, view.status);
    case kAckStatus:
      return readNumber(value, view.ackStatus);
    case kDeliveredToReceiver:
      return readNumber(value, view.deliveredToReceiver);
    case kEventType:
      return readNumber(value, view.eventType);
    case kPriority:
      return readNumber(value, view.priority);
    default:
      return true;  // Not shown.
  }
}

// A message whose row has none of the columns: as a record made from it, each column read as
// missing (0 or empty) and the rest as a new record has them.
constexpr TMessageView kNoColumns = {.bodyType = BodyType::Unspecified};
static_assert(toNumber(BodyType::Unspecified) == 0);

}  // namespace

// Rows that the same writer wrote differ only in their values, so a row is first read as if it
// had the last one's layout: the bytes between its values are compared, not scanned. Where they
// are the same, scanning would have found the same names.
bool FoundMessageReader::readAsBefore(std::string_view objData) {
  if (layout_.empty()) return false;
  view_ = kNoColumns;
  FlatScanner scanner(objData);
  Scalar value;
  for (const Member& member : layout_) {
    if (!scanner.skipLiteral(member.before)) return false;
    if (member.text && scanner.isNext('"')) {  // What a text column mostly holds.
      FlatRow::Text text;
      if (!scanner.text(text) || !readStyledText(text, view_.*member.text)) return false;
    } else if (!scanner.scalar(value) || !readColumn(member.column, value, view_)) {
      return false;
    }
  }
  return scanner.skipTo('}');
}

// A column that a row repeats is read again, so that the last one counts, as in the library.
bool FoundMessageReader::readAndLearn(std::string_view objData) {
  view_ = kNoColumns;
  layout_.clear();
  FlatScanner scanner(objData);
  if (!scanner.skipTo('{')) return false;
  if (scanner.skipTo('}')) return true;
  Scalar value;
  size_t valueEnd = 0;
  for (;;) {
    FlatText name;
    if (!scanner.text(name) || name.escaped || !scanner.skipTo(':')) break;
    const int column =
        static_cast<int>(std::ranges::find(kColumnNames, name.raw) - kColumnNames.begin());
    layout_.push_back({std::string(objData.substr(valueEnd, scanner.at() - valueEnd)), column,
                       textField(column)});
    if (!scanner.scalar(value) || !readColumn(column, value, view_)) break;
    valueEnd = scanner.at();
    if (!scanner.skipTo(',')) {
      if (scanner.skipTo('}')) return true;
      break;
    }
  }
  layout_.clear();
  return false;
}

const TMessageView* FoundMessageReader::read(std::string_view objData) {
  if (readAsBefore(objData) || readAndLearn(objData)) {
    return view_.aliveStatus == AliveStatus::Live ? &view_ : nullptr;
  }
  record_ = ftsObjToMessage(objData);
  if (!record_) return nullptr;
  view_ = TMessageView::of(*record_);
  return &view_;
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
