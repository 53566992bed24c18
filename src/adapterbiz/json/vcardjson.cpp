/*
 * Writes parsed vCards as JSON in two forms: a full one, where each property is an object with its
 * attributes, and a flat one that holds bare values. The full form follows the table of
 * vcardFields(), while the flat one names its members here and is merged into an object that may
 * already have some.
 */
#include "adapterbiz/json/vcardjson.h"

#include "adapterbiz/json/resultjson.h"
#include "chat/model/vcard.h"
#include "common/json.h"

namespace lvrx {
namespace {

Json::Value vcardPropertyToJsonValue(const VCardProperty& property) {
  return jsonObject({{"m_value", property.m_value},
                     {"m_stype", property.m_stype},
                     {"m_skey", property.m_skey},
                     {"encode", property.encode}});
}

Json::Value valuesOf(const std::vector<VCardProperty>& properties) {
  return toJsonArray(properties, [](const VCardProperty& property) { return property.m_value; });
}

// An empty property leaves whatever `object` already holds under `key`.
void setUnlessEmpty(Json::Value& object, const char* key, const VCardProperty& property) {
  if (!property.m_value.empty()) object[key] = property.m_value;
}

void writeFlatForm(const VCard& card, Json::Value& object) {
  setUnlessEmpty(object, "name", card.name);
  setUnlessEmpty(object, "org", card.org);
  setUnlessEmpty(object, "title", card.title);
  setUnlessEmpty(object, "signature", card.mailSignature);
  // Unlike the four above, these are set even when the card has nothing for them.
  setJsonMembers(object, {{"birthday", card.birthday.m_value},
                          {"remark", card.note.m_value},
                          {"avatar", card.photo.m_value},
                          {"addrs", valuesOf(card.addresses)},
                          {"emails", valuesOf(card.emails)},
                          {"phones", valuesOf(card.phones)}});
}

}  // namespace

Json::Value vcardToJsonValue(const VCard& card) {
  Json::Value object;
  for (const VCardField& field : vcardFields()) {
    // Looking the key up creates it as null, so an empty list still shows as a null member.
    Json::Value& value = object[field.jsonKey];
    if (field.single) {
      // The table holds pointers to members of VCard: `single` for one property, or else `list`.
      value = vcardPropertyToJsonValue(card.*field.single);
    } else if (!(card.*field.list).empty()) {
      value = toJsonArray(card.*field.list, vcardPropertyToJsonValue);
    }
  }
  return object;
}

// A text that does not parse leaves `object` unchanged.
void vcardTextToJson(std::string_view text, Json::Value& object) {
  if (VCard card; parseVCard(text, card)) writeFlatForm(card, object);
}

void cardVCardToJson(std::string_view text, Json::Value& object) {
  VCard card;
  if (!parseVCard(text, card)) return;
  writeFlatForm(card, object);
  // Set again because the flat form skips an empty signature: an object that came with "old" would
  // keep it, and here gets "".
  object["signature"] = card.mailSignature.m_value;
}

}  // namespace lvrx
