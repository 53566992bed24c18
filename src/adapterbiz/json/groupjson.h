#pragma once

#include <json/json.h>

#include <cstdint>
#include <string>

#include "chat/model/member.h"
#include "chat/model/tgroup.h"
#include "common/terror.h"

// Groups and their members as JavaScript sees them.
namespace lvrx {

struct VCard;

// The members that the forms of a whole group share.
Json::Value commonGroupMembers(const TGroup& group);

std::string groupResultToJson(const TGroup& group, const TError& error);

// The group, if there is one, and those of its member lists that are not empty, cut like a list
// answer. Always code 0.
std::string groupInfoToJson(const TGroupInfo& info);

// The data of the event that answers a query, with the members of `status` alone, cut like a list
// answer.
Json::Value groupInfoEventToJson(const std::string& sessionId, const TGroupInfo& info,
                                 const TError& error, MemberStatus status, int mentionCount);

// The status bits of the group's session, else those of its contact, else `fallback`.
int32_t statusOfGroup(const TGroup& group, int32_t fallback);

// A group in a list. May wait for the network when the group has no stored image URL.
Json::Value listedGroupToJsonValue(const TGroup& group, int32_t status);

// A member with the properties of its vCard beside its own.
Json::Value memberToJsonValue(const Member& member);
void mergeVCardIntoJson(Json::Value& object, const VCard& card);

// A member with its parsed "vcard".
Json::Value memberWithCardToJsonValue(const Member& member);

}  // namespace lvrx
