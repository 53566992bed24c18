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

// Reads index rows into views that show what ftsObjToMessage() would give, mostly without making
// the record. Keeps what it learnt of one row's layout for the next.
class FoundMessageReader {
 public:
  // Null where ftsObjToMessage() gives null. The view points into `objData`, or into a record of
  // the reader's, and is valid until the next read or until `objData` goes.
  const TMessageView* read(std::string_view objData);

 private:
  // Each false where the row cannot be read into the view so.
  bool readAsBefore(std::string_view objData);
  bool readAndLearn(std::string_view objData);

  TMessageView view_;
  MessagePtr record_;  // What a row that the view cannot show as it stands is read into.
  // A member of the last row read.
  struct Member {
    std::string before;  // What stands between its value and the one before.
    int column;
    StyledValue TMessageView::*text;  // The field of a text column, else null.
  };

  std::vector<Member> layout_;
};

}  // namespace lvrx
