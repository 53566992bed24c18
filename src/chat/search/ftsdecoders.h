// Records made again from the `objData` of index rows. Fields that a search does not show keep
// their defaults.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "chat/model/fwd.h"
#include "chat/model/messageview.h"

namespace lvrx {

// Each gives null for a text that is no JSON object, as that of a hidden row is not.
SessionPtr ftsObjToSession(std::string_view objData);
GroupPtr ftsObjToGroup(std::string_view objData);
CardPtr ftsObjToCard(std::string_view objData);
TopicPtr ftsObjToTopic(std::string_view objData);
// Null also for a group that is stored as a contact.
ContactPtr ftsObjToContact(std::string_view objData);
// Null also for a message that is not live.
MessagePtr ftsObjToMessage(std::string_view objData);
// Null also for a member that is not active.
MemberPtr ftsObjToGroupMember(std::string_view objData);

// Newest first: in the order in which a sort of their records by `timestamp` puts them.
void sortNewestFirst(FoundMessageList& messages);

// Reads index rows into found messages whose views show what ftsObjToMessage() would give, mostly
// without making the record. Keeps what it learnt of one row's layout for the next.
class FoundMessageReader {
 public:
  // Null where ftsObjToMessage() gives null. `objData` may go once this returns.
  std::unique_ptr<TFoundMessage> read(std::string_view objData);

 private:
  bool readView(std::string_view objData, TMessageView& view);
  static void keepTexts(TFoundMessage& found);
  int columnOf(size_t member, std::string_view name);

  std::vector<std::pair<std::string, int>> layout_;  // By member: its name and column.
};

}  // namespace lvrx
