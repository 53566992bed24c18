#include "adapterbiz/json/listjson.h"

#include <algorithm>
#include <memory>
#include <numeric>

#include "adapterbiz/json/avatarurls.h"
#include "adapterbiz/json/chatjson.h"
#include "adapterbiz/json/contactjson.h"
#include "adapterbiz/json/groupjson.h"
#include "adapterbiz/json/resultjson.h"
#include "adapterbiz/json/vcardjson.h"
#include "chat/model/member.h"
#include "chat/model/tconfig.h"
#include "chat/model/tcontact.h"
#include "chat/model/tgroup.h"
#include "chat/model/tmessage.h"
#include "common/json.h"

namespace lvrx {
namespace {

constexpr char kTruncated[] = "truncated";

template <typename Records, typename Convert>
std::string listAnswer(const TError& error, const char* key, const Records& records,
                       Convert convert) {
  StyledListAnswer answer(errorToJsonValue(error), key);
  for (const auto& record : records) {
    if (!answer.add(convert(*record))) break;
  }
  return std::move(answer).finish();
}

// `toRList` gives null where "rList" is to be left out. Each row counts as its objData, which is
// nearly all of it.
template <typename Rows, typename ToRList>
std::string answerByAddress(const TError& error, const std::map<std::string, Rows>& rowsByAddress,
                            ToRList toRList) {
  Json::Value data;
  ListBudget budget;
  for (const auto& [address, rows] : rowsByAddress) {
    Json::Value& entry = data.append(jsonObject({{"quarid", address}}));
    if (Json::Value list = toRList(rows, budget); !list.isNull()) entry["rList"] = std::move(list);
  }
  Json::Value answer = errorToJsonValue(error, {{"data", data.isNull() ? "" : data}});
  markIfCut(answer, budget);
  return styledJson(answer);
}

template <typename Rows, typename Convert>
std::string rowsByAddressAnswer(const TError& error, const std::map<std::string, Rows>& rows,
                                Convert convert) {
  return answerByAddress(error, rows, [&](const Rows& list, ListBudget& budget) {
    if (list.empty()) return Json::Value("");
    Json::Value array(Json::arrayValue);
    for (const auto& row : list) {
      if (!budget.take(row->objData.size())) break;
      array.append(convert(row));
    }
    return array;
  });
}

Json::Value listedSession(const TSession& session) {
  Json::Value object = sessionToJsonValue(session);
  object.removeMember("interactType");
  object.removeMember("isAdmin");
  return object;
}

using ListedMessage = std::array<StyledMember, std::tuple_size_v<MessageMembers> + 1>;

// The members of a listed message, of a TMessage or a TMessageView.
template <typename Message>
ListedMessage unsortedListedMessage(const Message& message) {
  ListedMessage members;
  std::ranges::copy(messageMembersOf(message), members.begin());
  members.back() = {"seqId", uint64_t{message.seqId}};
  return members;
}

ListedMessage listedMessage(const TMessage& message) {
  const ListedMessage members = unsortedListedMessage(message);
  static const auto kOrder = [&] {
    std::array<size_t, std::tuple_size_v<ListedMessage>> order;
    std::iota(order.begin(), order.end(), 0);
    std::ranges::sort(order, {}, [&](size_t index) { return members[index].name; });
    return order;
  }();
  ListedMessage sorted;
  std::ranges::transform(kOrder, sorted.begin(), [&](size_t index) { return members[index]; });
  return sorted;
}

Json::Value listedGroup(const TGroup& group) {
  Json::Value object = commonGroupMembers(group);
  object["creatorVCard"] = group.creatorCard;
  return object;
}

Json::Value listedCard(const TCard& card) {
  Json::Value object = commonCardMembers(card);
  cardVCardToJson(card.content, object);
  return object;
}

Json::Value listedConfig(const TConfig& entry) {
  return jsonObject({{"iKey", entry.iKey}, {"iValue", entry.iValue}});
}

Json::Value listedMember(const Member& member) {
  return jsonObject({
      {"amIadmin", member.amIadmin == MemberRole::Admin},
      {"cardContent", member.cardContent},
      {"ext", member.ext},
      {"groupQuarid", member.groupQuarid},
      {"memberName", member.memberName},
      {"memberNamePinYin", member.memberNamePinYin},
      {"memberQuarid", member.memberQuarid},
      {"searchAbleContent", member.searchAbleContent},
      {"status", toNumber(member.status)},
  });
}

Json::Value groupTextsWithAvatars(const std::vector<std::string>& texts, AvatarUrls& urls,
                                  ListBudget& budget) {
  Json::Value list;
  for (const std::string& text : texts) {
    if (!budget.take(text.size())) break;
    Json::Value group = parseJsonOrNull(text);
    if (!group.isObject()) continue;
    group["groupAvatarUrl"] =
        urls.get(readString(group, "myQuarid"), readString(group, "groupQuarid"));
    list.append(styledJson(group));
  }
  return list;
}

}  // namespace

bool ListBudget::take(size_t bytes) {
  if (cut_ || (taken_ && bytes > kMaxListBytes - std::min(used_, kMaxListBytes))) {
    cut_ = true;
    return false;
  }
  used_ += bytes;
  taken_ = true;
  return true;
}

std::mutex& listPartsMutex() {
  static std::mutex& mutex = *new std::mutex;
  return mutex;
}

bool appendWithin(Json::Value& list, Json::Value record, ListBudget& budget) {
  if (!budget.take(jsonToString(record).size())) return false;
  list.append(std::move(record));
  return true;
}

void markIfCut(Json::Value& answer, const ListBudget& budget) {
  if (budget.isCut()) answer[kTruncated] = true;
}

constexpr int kRecordDepth = 2;
constexpr std::string_view kPlaceholder = "null";

StyledListAnswer::StyledListAnswer(Json::Value head, const char* key)
    : head_(std::move(head)), key_(key) {
  const std::string skeleton = skeletonText();
  text_.assign(skeleton, 0, listPlace(skeleton));
  text_ += "\n\t[\n\t\t";
  listStart_ = text_.size();
}

std::string StyledListAnswer::skeletonText() const {
  Json::Value skeleton = head_;
  skeleton[key_] = Json::Value();
  return jsonToString(skeleton);
}

size_t StyledListAnswer::listPlace(const std::string& skeleton) const {
  const std::string member = std::string("\n\t\"") + key_ + "\" : ";
  return skeleton.find(member + std::string(kPlaceholder)) + member.size();
}

void StyledListAnswer::expect(size_t records) {
  if (count_ == 0) return;
  const size_t each = (text_.size() - listStart_) / count_;
  text_.reserve(text_.size() + std::min(each * records, kMaxListBytes) * 9 / 8);
}

bool StyledListAnswer::add(const Json::Value& record) {
  const size_t before = text_.size();
  if (count_ > 0) text_ += ",\n\t\t";
  appendStyledJson(record, kRecordDepth, text_);
  return keepIfFits(before);
}

bool StyledListAnswer::add(std::span<StyledMember> record) {
  const size_t before = text_.size();
  if (count_ > 0) text_ += ",\n\t\t";
  if (!appendStyledMembers(record, kRecordDepth, text_)) {
    text_.resize(before);
    return add(toJsonObject(record));
  }
  return keepIfFits(before);
}

bool StyledListAnswer::add(std::span<const StyledMember> record, const StyledRecordWriter& writer) {
  const size_t before = text_.size();
  if (count_ > 0) text_ += ",\n\t\t";
  writer.append(record, text_);
  return keepIfFits(before);
}

bool StyledListAnswer::keepIfFits(size_t before) {
  if (budget_.take(text_.size() - before)) return ++count_, true;
  text_.resize(before);
  return false;
}

// "truncated" sorts after the list, so what comes before it is the same either way.
std::string StyledListAnswer::finish(bool cut) && {
  if (cut || budget_.isCut()) head_[kTruncated] = true;
  if (count_ == 0) return jsonToString(head_) + '\n';
  const std::string skeleton = skeletonText();
  text_ += "\n\t]";
  text_.append(skeleton, listPlace(skeleton) + kPlaceholder.size());
  text_ += '\n';
  return std::move(text_);
}

std::string sessionListToJson(const TError& error, const SessionList& sessions) {
  return listAnswer(error, "sessions", sessions, listedSession);
}

std::string messageListToJson(const TError& error, const MessageList& messages) {
  StyledListAnswer answer(errorToJsonValue(error), "messages");
  for (const MessagePtr& message : messages) {
    if (auto members = listedMessage(*message); !answer.add(members)) break;
    if (message == messages.front()) answer.expect(messages.size() - 1);
  }
  return std::move(answer).finish();
}

std::string foundMessagesToJson(const TError& error, const FoundMessageList& messages) {
  static const StyledRecordWriter kWriter(unsortedListedMessage(TMessageView()), kRecordDepth);
  StyledListAnswer answer(errorToJsonValue(error), "messages");
  for (const auto& found : messages) {
    if (!answer.add(unsortedListedMessage(found->view), kWriter)) break;
    if (&found == &messages.front()) answer.expect(messages.size() - 1);
  }
  return std::move(answer).finish();
}

std::string groupListToJson(const TError& error, const GroupList& groups) {
  return listAnswer(error, "groups", groups, listedGroup);
}

std::string contactListToJson(const TError& error, const ContactList& contacts) {
  return listAnswer(error, "contacts", contacts, contactToJsonValue);
}

std::string cardListToJson(const TError& error, const CardList& cards) {
  return listAnswer(error, "cards", cards, listedCard);
}

std::string domainListToJson(const TError& error, const DomainList& domains) {
  return listAnswer(error, "domains", domains, domainToJsonValue);
}

std::string configListToJson(const TError& error, const ConfigList& entries) {
  return listAnswer(error, "data", entries, listedConfig);
}

std::string groupMemberListToJson(const TError& error, const MemberList& members) {
  return listAnswer(error, "groupMembers", members, listedMember);
}

std::string relationListToJson(const TError& error,
                               const std::map<std::string, FtsRelationList>& relations) {
  return rowsByAddressAnswer(error, relations, [](const auto& row) {
    return jsonObject({{"masterId", row->masterId},
                       {"subId", row->subId},
                       {"type", row->type},
                       {"objData", row->objData}});
  });
}

std::string recordListToJson(const TError& error,
                             const std::map<std::string, FtsRecordList>& records) {
  return rowsByAddressAnswer(error, records, [](const auto& row) {
    return jsonObject(
        {{"recordCnt", row->recordCnt}, {"type", row->type}, {"objData", row->objData}});
  });
}

std::string groupInfosToJson(const TError& error,
                             const std::map<std::string, std::vector<std::string>>& groups) {
  AvatarUrls urls;
  return answerByAddress(error, groups, [&](const auto& texts, ListBudget& budget) {
    return groupTextsWithAvatars(texts, urls, budget);
  });
}

Json::Value textToJsonValue(const std::string& text) {
  Json::Value value;
  parseJson(text, value);
  return value;
}

}  // namespace lvrx
