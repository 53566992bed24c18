#pragma once

#include <json/json.h>

#include <string>

#include "chat/model/fwd.h"
#include "common/terror.h"

// Contacts, cards, addresses and domains as JavaScript sees them.
namespace lvrx {

Json::Value contactToJsonValue(const TContact& contact);
void appendContactJson(Json::Value& object, const char* key, const TContact& contact);

// Makes `key` an array, also of no contacts. A null contact is JSON null.
void appendContactListJson(Json::Value& object, const char* key, const ContactList& contacts);

// The members that every form of a card has, before its vCard's values replace them.
Json::Value commonCardMembers(const TCard& card);

// The card with its vCard's values merged in.
Json::Value cardToJsonValue(const TCard& card);

Json::Value quaridToJsonValue(const Quarid& quarid);

// The whole record, with the outcome of its lookup and the kind of address that follows from it.
std::string quaridDetailToJson(const Quarid& quarid, const TError& error);

Json::Value domainToJsonValue(const TDomain& domain);

}  // namespace lvrx
