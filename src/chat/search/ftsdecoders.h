// Records made again from the `objData` of index rows. Fields that a search does not show keep
// their defaults.
#pragma once

#include <string>

#include "chat/model/fwd.h"

namespace lvrx {

// Each gives null for a text that is no JSON object, as that of a hidden row is not.
SessionPtr ftsObjToSession(const std::string& objData);
GroupPtr ftsObjToGroup(const std::string& objData);
CardPtr ftsObjToCard(const std::string& objData);
TopicPtr ftsObjToTopic(const std::string& objData);
// Null also for a group that is stored as a contact.
ContactPtr ftsObjToContact(const std::string& objData);
// Null also for a message that is not live.
MessagePtr ftsObjToMessage(const std::string& objData);
// Null also for a member that is not active.
MemberPtr ftsObjToGroupMember(const std::string& objData);

}  // namespace lvrx
