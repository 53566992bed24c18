#include "chat/model/vcard.h"

#include "common/json.h"

namespace lvrx {
namespace {

constexpr VCardField kFields[] = {
    {.name = "N", .jsonKey = "N", .single = &VCard::name},
    {.name = "FN", .jsonKey = "FN", .single = &VCard::formattedName},
    {.name = "PHOTO", .jsonKey = "PHOTO", .single = &VCard::photo},
    {.name = "ORG", .jsonKey = "ORG", .single = &VCard::org},
    {.name = "TITLE", .jsonKey = "TITLE", .single = &VCard::title},
    {.name = "EMAIL", .jsonKey = "EMAIL", .list = &VCard::emails},
    {.name = "ADR", .jsonKey = "ADR", .list = &VCard::addresses},
    {.name = "TEL", .jsonKey = "TEL", .list = &VCard::phones},
    {.name = "BDAY", .jsonKey = "BDAY", .single = &VCard::birthday},
    {.name = "X-PLUMBOX-SPELL", .jsonKey = "X_PLUMBOX_SPELL", .single = &VCard::spell},
    {.name = "X-PLUMBOX-CARD-TYPE", .jsonKey = "X_PLUMBOX_CARD_TYPE", .single = &VCard::cardType},
    {.name = "NOTE", .jsonKey = "NOTE", .single = &VCard::note},
    {.name = "UID", .jsonKey = "UID", .single = &VCard::uid},
    {.name = "X-MAIL-SIGNATURE", .jsonKey = "X_MAIL_SIGNATURE", .single = &VCard::mailSignature},
};

VCardProperty untypedProperty(const Json::Value& object) {
  return {.m_value = readString(object, "m_value"), .m_para = readString(object, "m_para")};
}

VCardProperty typedProperty(const Json::Value& object) {
  VCardProperty property = untypedProperty(object);
  const Json::Value& type = member(object, "subType");
  property.m_skey = readString(type, "key");
  property.m_stype = readString(type, "value");
  return property;
}

}  // namespace

std::span<const VCardField> vcardFields() { return kFields; }

void vcardFromJson(const Json::Value& object, VCard& card) {
  for (const VCardField& field : kFields) {
    const Json::Value& value = member(object, field.jsonKey);
    if (field.single) {
      card.*field.single = untypedProperty(value.isArray() ? value[0] : value);
    } else {
      for (const auto& item : elements(value)) (card.*field.list).push_back(typedProperty(item));
    }
  }
}

}  // namespace lvrx
