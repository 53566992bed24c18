#pragma once

#include <json/json.h>

#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "chat/model/ftsrecord.h"
#include "chat/model/fwd.h"
#include "chat/model/messageview.h"
#include "common/json.h"
#include "common/listlimit.h"
#include "common/terror.h"

// Whole answers that hold a list: "code", "desc" and an array, which an empty list leaves out.
namespace lvrx {

// Sets `key` to what `convert` makes of each record, unless there are none.
template <typename Records, typename Convert>
void setListUnlessEmpty(Json::Value& object, const char* key, const Records& records,
                        Convert convert) {
  for (const auto& record : records) object[key].append(convert(*record));
}

// An object with only that list, or null for no records.
template <typename Records, typename Convert>
Json::Value listOrNull(const char* key, const Records& records, Convert convert) {
  Json::Value object;
  setListUnlessEmpty(object, key, records, convert);
  return object;
}

// Room for the records of one list answer, counted in bytes.
class ListBudget {
 public:
  // Whether a record of `bytes` still goes in; once one does not, none does.
  bool take(size_t bytes);
  bool isCut() const { return cut_; }

 private:
  size_t used_ = 0;
  bool taken_ = false;
  bool cut_ = false;
};

// Appends `record` to the array `list` when its styled text still fits the budget. For answers
// that hold more than one list, where a tree is built.
bool appendWithin(Json::Value& list, Json::Value record, ListBudget& budget);

// Where a part of a list event stands among the parts of its list.
inline constexpr char kListPartKey[] = "part";
inline constexpr char kListPartsKey[] = "parts";

// Held while the parts of one list are posted, so that those of lists posted at the same time on
// other threads do not come between them.
std::mutex& listPartsMutex();

// Hands `post` the records as `head` with an array `key` of them, in as many parts as it takes to
// keep each within one list answer's bytes (a larger record goes alone): so a list event of any
// length comes whole, as several events of its name one after another. When there is more than
// one, each part also holds "part", its number from 1, and "parts", how many there are. No records
// give `head` alone.
template <typename Records, typename Convert, typename Post>
void postListInParts(const Json::Value& head, const char* key, const Records& records,
                     Convert convert, Post post) {
  std::vector<Json::Value> parts(1, head);
  ListBudget budget;
  for (const auto& record : records) {
    Json::Value value = convert(record);
    const size_t bytes = jsonToString(value).size();
    if (!budget.take(bytes)) {
      parts.push_back(head);
      budget = {};
      budget.take(bytes);
    }
    parts.back()[key].append(std::move(value));
  }
  if (parts.size() > 1) {
    for (size_t index = 0; index < parts.size(); ++index) {
      parts[index][kListPartKey] = static_cast<Json::UInt64>(index + 1);
      parts[index][kListPartsKey] = static_cast<Json::UInt64>(parts.size());
    }
  }
  const std::lock_guard lock(listPartsMutex());
  for (Json::Value& part : parts) post(std::move(part));
}

// Marks `answer` as cut when the budget ran out.
void markIfCut(Json::Value& answer, const ListBudget& budget);

// The styled text of `head` with the array `key` of the records added and, when the budget ran
// out, "truncated": true; the same text as Json::Value::toStyledString() of that whole tree, but
// written a record at a time. No records leave `key` out. `key` sorts before "truncated".
class StyledListAnswer {
 public:
  // How many levels deep the records stand in the answer's styled text.
  static constexpr int kRecordDepth = 2;

  StyledListAnswer(Json::Value head, const char* key);

  // Makes room for about this many more records like those so far.
  void expect(size_t records);

  // False, with nothing added, when the record does not fit.
  bool add(const Json::Value& record);
  // The same for the flat record of these members, which it sorts.
  bool add(std::span<StyledMember> record);
  // The same for a record of `bytes` at the list's depth, which `write(char*)` writes in place.
  template <typename Write>
  bool addWriting(size_t bytes, Write write) {
    const size_t before = text_.size();
    const std::string_view separator = count_ > 0 ? kRecordSeparator : "";
    text_.resize(before + separator.size() + bytes);
    char* at = text_.data() + before;
    std::memcpy(at, separator.data(), separator.size());
    write(at + separator.size());
    return keepIfFits(before);
  }
  // With `cut`, says that the list was cut even where all that was added fitted.
  std::string finish(bool cut = false) &&;

 private:
  static constexpr std::string_view kRecordSeparator = ",\n\t\t";

  bool keepIfFits(size_t before);
  // The styled text of `head_` with null in place of the list, and where that null stands.
  std::string skeletonText() const;
  size_t listPlace(const std::string& skeleton) const;

  Json::Value head_;
  const char* key_;
  std::string text_;  // Up to the list, and its records.
  size_t listStart_ = 0;
  size_t count_ = 0;
  ListBudget budget_;
};

std::string sessionListToJson(const TError& error, const SessionList& sessions);
std::string messageListToJson(const TError& error, const MessageList& messages);

// The text of messageListToJson() for the records of the messages that a search finds, newest
// first, but made from their views as they come: the views need not outlive add(), and each is
// kept packed, its members' values one after another, until the list is sorted and written.
class FoundMessagesAnswer {
 public:
  FoundMessagesAnswer() = default;
  FoundMessagesAnswer(const FoundMessagesAnswer&) = delete;
  FoundMessagesAnswer& operator=(const FoundMessagesAnswer&) = delete;
  ~FoundMessagesAnswer();

  void add(const TMessageView& message);
  size_t size() const { return found_.size(); }
  std::string finish(const TError& error) &&;

 private:
  struct Found {
    int64_t timestamp;
    const char* packed;
    size_t valueBytes;  // Of the values' texts, without their lengths.
  };
  // A mapping of its own, which goes back to the system once the answer is written rather than
  // stay with the allocator.
  struct Block {
    char* data;
    size_t size;
    size_t used;
  };

  char* room(size_t bytes);
  void release();

  std::vector<Block> blocks_;
  std::vector<Found> found_;
  std::string scratch_;
};

std::string groupListToJson(const TError& error, const GroupList& groups);
std::string contactListToJson(const TError& error, const ContactList& contacts);
std::string cardListToJson(const TError& error, const CardList& cards);
std::string domainListToJson(const TError& error, const DomainList& domains);
std::string configListToJson(const TError& error, const ConfigList& entries);
std::string groupMemberListToJson(const TError& error, const MemberList& members);

// Search results by own address: "data" holds {"quarid", "rList"} for each. Where there is no
// address, or an address has no row, an empty text stands for the array.
std::string relationListToJson(const TError& error,
                               const std::map<std::string, FtsRelationList>& relations);
std::string recordListToJson(const TError& error,
                             const std::map<std::string, FtsRecordList>& records);

// Here "rList" holds the groups' JSON texts, each given its "groupAvatarUrl", and is left out when
// no text is an object. May wait for the network.
std::string groupInfosToJson(const TError& error,
                             const std::map<std::string, std::vector<std::string>>& groups);

// As much of `text` as is JSON; null when none is.
Json::Value textToJsonValue(const std::string& text);

}  // namespace lvrx
