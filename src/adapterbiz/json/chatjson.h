#pragma once

#include <json/json.h>

#include <array>
#include <string>

#include "chat/model/fwd.h"
#include "common/json.h"
#include "common/terror.h"

// Messages and sessions as JavaScript sees them.
namespace lvrx {

// The members that every form of a message has; the texts are views into `message`.
using MessageMembers = std::array<StyledMember, 27>;
MessageMembers messageMembers(const TMessage& message);
Json::Value commonMessageMembers(const TMessage& message);

// A message inside another object; a vCard message also has its parsed "vcard".
Json::Value messageToJsonValue(const TMessage& message);
void appendMessageJson(Json::Value& object, const char* key, const TMessage& message);

// A message that stands alone, which adds "seqId" and "isOffline".
Json::Value wholeMessageToJsonValue(const TMessage& message);
std::string messageToJson(const TMessage& message);

Json::Value sessionToJsonValue(const TSession& session);
void appendSessionJson(Json::Value& object, const char* key, const TSession& session);

// The session's members beside "code" and "desc".
std::string sessionToJson(const TSession& session, const TError& error);

}  // namespace lvrx
