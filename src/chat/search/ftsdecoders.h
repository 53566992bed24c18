// Records made again from the `objData` of index rows. Fields that a search does not show keep
// their defaults.
#pragma once

#include <string>
#include <string_view>

#include "chat/model/fwd.h"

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

}  // namespace lvrx
