#pragma once

#include <json/json.h>

#include <string_view>

namespace lvrx {

struct VCard;

// All fourteen properties with their parameters. An empty list is null.
Json::Value vcardToJsonValue(const VCard& card);

// Writes the flat form that contacts, cards and members carry into `object`. An empty name,
// organisation, title or signature leaves the object's own. Writes nothing when `text` is no
// vCard.
void vcardTextToJson(std::string_view text, Json::Value& object);

// The same, except that the signature is always the vCard's.
void cardVCardToJson(std::string_view text, Json::Value& object);

}  // namespace lvrx
