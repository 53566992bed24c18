#include "adapterbiz/json/listjson.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <memory>
#include <numeric>

#include "adapterbiz/json/avatarurls.h"
#include "adapterbiz/json/chatjson.h"
#include "adapterbiz/json/contactjson.h"
#include "adapterbiz/json/groupjson.h"
#include "adapterbiz/json/resultjson.h"
#include "adapterbiz/json/vcardjson.h"
#include "chat/model/leadingpart.h"
#include "chat/model/member.h"
#include "chat/model/tconfig.h"
#include "chat/model/tcontact.h"
#include "chat/model/tgroup.h"
#include "chat/model/tmessage.h"
#include "common/json.h"
#include "platform/system.h"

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
  object["creatorVCard"] = leadingVCard(group.creatorCard);
  return object;
}

Json::Value listedCard(const TCard& card) {
  Json::Value object = commonCardMembers(card);
  cardVCardToJson(leadingVCard(card.content), object);
  return object;
}

Json::Value listedConfig(const TConfig& entry) {
  return jsonObject({{"iKey", entry.iKey}, {"iValue", entry.iValue}});
}

Json::Value listedMember(const Member& member) {
  return jsonObject({
      {"amIadmin", member.amIadmin == MemberRole::Admin},
      {"cardContent", leadingVCard(member.cardContent)},
      {"ext", leadingPart(member.ext)},
      {"groupQuarid", member.groupQuarid},
      {"memberName", leadingPart(member.memberName)},
      {"memberNamePinYin", leadingPart(member.memberNamePinYin)},
      {"memberQuarid", member.memberQuarid},
      {"searchAbleContent", leadingPart(member.searchAbleContent)},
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

namespace {

constexpr size_t kListedMembers = std::tuple_size_v<ListedMessage>;
using Length = uint32_t;

// How the writers write a listed message: its members in the order of their names, each value
// after its name.
struct ListedLayout {
  ListedLayout() {
    const ListedMessage members = unsortedListedMessage(TMessageView());
    std::iota(order.begin(), order.end(), 0);
    std::ranges::sort(order, {}, [&](size_t member) { return members[member].name; });
    const std::string separator = ",\n" + std::string(kRecordDepth + 1, '\t');
    for (size_t place = 0; place < kListedMembers; ++place) {
      std::string prefix = place == 0 ? "{" + separator.substr(1) : separator;
      appendJsonString(members[order[place]].name, prefix);
      prefixes[place] = prefix + " : ";
      fixedBytes += prefixes[place].size();
    }
    fixedBytes += end.size();
  }

  std::array<size_t, kListedMembers> order;
  std::array<std::string, kListedMembers> prefixes;
  std::string end = "\n" + std::string(kRecordDepth, '\t') + "}";
  size_t fixedBytes = 0;
};

const ListedLayout& listedLayout() {
  static const ListedLayout layout;
  return layout;
}

// Copies a few bytes without a call where it can: most pieces of a record are short.
inline char* put(char* out, std::string_view piece) {
  const size_t size = piece.size();
  const char* from = piece.data();
  if (size >= sizeof(uint64_t) && size <= 2 * sizeof(uint64_t)) {
    uint64_t head = 0;
    uint64_t tail = 0;
    std::memcpy(&head, from, sizeof head);
    std::memcpy(&tail, from + size - sizeof tail, sizeof tail);
    std::memcpy(out, &head, sizeof head);
    std::memcpy(out + size - sizeof tail, &tail, sizeof tail);
  } else if (size < sizeof(uint64_t)) {
    for (size_t at = 0; at < size; ++at) out[at] = from[at];
  } else {
    std::memcpy(out, from, size);
  }
  return out + size;
}

constexpr size_t kMostDigits = 20;

// The most bytes that packValue() writes for `value`.
size_t packedBound(const StyledValue& value) {
  constexpr size_t kQuotes = 2;
  constexpr size_t kMostPerByte = 6;  // A byte that is no UTF-8 becomes a \u escape.
  if (const auto* text = std::get_if<JsonText>(&value)) {
    return sizeof(Length) + text->escaped.size() + kQuotes;
  }
  if (const auto* text = std::get_if<std::string_view>(&value)) {
    return sizeof(Length) + kMostPerByte * text->size() + kQuotes;
  }
  return sizeof(Length) + kMostDigits;
}

// Writes the value's length, then the value as the writers write it, quotes and all.
char* packValue(const StyledValue& value, char* out, std::string& scratch) {
  constexpr auto kPlain = [](char c) { return c >= ' ' && c <= '~' && c != '"' && c != '\\'; };
  char* const begin = out;
  out += sizeof(Length);
  const auto quoted = [&](std::string_view text) {
    *out++ = '"';
    out = put(out, text);
    *out++ = '"';
  };
  if (const auto* text = std::get_if<JsonText>(&value)) {
    quoted(text->escaped);
  } else if (const auto* raw = std::get_if<std::string_view>(&value)) {
    if (std::ranges::all_of(*raw, kPlain)) {
      quoted(*raw);
    } else {
      scratch.clear();
      appendJsonString(*raw, scratch);
      out = put(out, scratch);
    }
  } else if (const bool* flag = std::get_if<bool>(&value)) {
    out = put(out, *flag ? "true" : "false");
  } else if (const auto* number = std::get_if<int64_t>(&value)) {
    out = std::to_chars(out, out + kMostDigits, *number).ptr;
  } else {
    out = std::to_chars(out, out + kMostDigits, std::get<uint64_t>(value)).ptr;
  }
  const auto length = static_cast<Length>(out - begin - sizeof(Length));
  std::memcpy(begin, &length, sizeof length);
  return out;
}

}  // namespace

FoundMessagesAnswer::~FoundMessagesAnswer() { release(); }

void FoundMessagesAnswer::release() {
  for (const Block& block : blocks_) platform::unmapMemory(block.data, block.size);
  blocks_.clear();
}

char* FoundMessagesAnswer::room(size_t bytes) {
  constexpr size_t kBlockBytes = size_t{1} << 20;
  if (blocks_.empty() || blocks_.back().size - blocks_.back().used < bytes) {
    const size_t size = std::max(bytes, kBlockBytes);
    auto* data = static_cast<char*>(platform::mapMemory(size));
    if (!data) throw std::bad_alloc();
    blocks_.push_back({data, size, 0});
  }
  Block& block = blocks_.back();
  block.used += bytes;
  return block.data + block.used - bytes;
}

// Packed: the text of each value in the layout's order, after its length.
void FoundMessagesAnswer::add(const TMessageView& message) {
  const ListedLayout& layout = listedLayout();
  // Made in place: a listed message is a message's members and "seqId".
  const MessageMembers members = messageMembersOf(message);
  const StyledValue seqId = uint64_t{message.seqId};
  const auto valueAt = [&](size_t member) -> const StyledValue& {
    return member < members.size() ? members[member].value : seqId;
  };
  size_t bound = packedBound(seqId);
  for (const StyledMember& member : members) bound += packedBound(member.value);
  char* const begin = room(bound);
  char* out = begin;
  for (const size_t member : layout.order) out = packValue(valueAt(member), out, scratch_);
  const auto packed = static_cast<size_t>(out - begin);
  blocks_.back().used -= bound - packed;
  found_.push_back({message.timestamp, begin, packed - kListedMembers * sizeof(Length)});
}

std::string FoundMessagesAnswer::finish(const TError& error) && {
  const ListedLayout& layout = listedLayout();
  // The order that sorting the records by timestamp gives, equal timestamps and all: the sort
  // sees the same keys in the same places.
  std::ranges::sort(found_, std::greater(), &Found::timestamp);
  StyledListAnswer answer(errorToJsonValue(error), "messages");
  for (const Found& found : found_) {
    const bool added = answer.addWriting(layout.fixedBytes + found.valueBytes, [&](char* out) {
      const char* at = found.packed;
      for (const std::string& prefix : layout.prefixes) {
        Length length = 0;
        std::memcpy(&length, at, sizeof length);
        out = put(put(out, prefix), {at + sizeof length, length});
        at += sizeof length + length;
      }
      put(out, layout.end);
    });
    if (!added) break;
    if (&found == &found_.front()) answer.expect(found_.size() - 1);
  }
  release();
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
