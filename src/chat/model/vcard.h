// vCard 3.0 as far as the engine needs it: fourteen properties, with values kept as they stand in
// the text. Nothing is unescaped, decoded or trimmed.
#pragma once

#include <json/forwards.h>

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lvrx {

// One line: NAME;m_para;m_skey=m_stype:m_value.
struct VCardProperty {
  bool operator==(const VCardProperty&) const = default;

  std::string m_value;
  std::string m_stype;  // The value of the TYPE parameter.
  std::string m_skey;   // Its name: "TYPE", or empty without one.
  std::string encode;   // Spare: shown to JavaScript, never read or written.
  std::string m_para;   // The other parameters, joined with ";".
};

struct VCard {
  bool operator==(const VCard&) const = default;

  VCardProperty name;           // N, taken whole as the display name.
  VCardProperty formattedName;  // FN
  VCardProperty photo;          // PHOTO, the avatar's URL.
  VCardProperty org;
  VCardProperty title;
  std::vector<VCardProperty> emails;     // EMAIL
  std::vector<VCardProperty> addresses;  // ADR
  std::vector<VCardProperty> phones;     // TEL
  VCardProperty birthday;                // BDAY
  VCardProperty spell;                   // X-PLUMBOX-SPELL
  VCardProperty cardType;                // X-PLUMBOX-CARD-TYPE
  VCardProperty note;
  VCardProperty uid;
  VCardProperty mailSignature;  // X-MAIL-SIGNATURE
};

// Where a property lives in a `VCard`: exactly one of `single` and `list` is set.
struct VCardField {
  std::string_view name;  // In vCard text.
  const char* jsonKey;
  VCardProperty VCard::*single = nullptr;
  std::vector<VCardProperty> VCard::*list = nullptr;
};

// The fourteen properties, in the order in which they are written.
std::span<const VCardField> vcardFields();

// Sets the properties that `text` holds and leaves the others alone; of a repeated single property
// the first counts. Unknown properties and malformed lines are skipped. False, and `card`
// untouched, only for a text of fewer than two lines.
bool parseVCard(std::string_view text, VCard& card);

// The card's non-empty properties, one line each, ended by line feeds. No value or parameter can
// start a line of its own: a line break in a value is written as backslash and "n".
std::string vcardToString(const VCard& card);

// Replaces the file with the card's text. False when it could not be written completely.
bool writeVCardFile(const std::string& path, const VCard& card);

// Writes the normalised form of `text`. False, and no file, when `text` is not a vCard.
bool saveVCardFile(const std::string& path, std::string_view text);

// Fills `card` from JavaScript's form, keyed by `VCardField::jsonKey`. Single properties are
// replaced, even when absent; lists are appended to.
void vcardFromJson(const Json::Value& object, VCard& card);

}  // namespace lvrx
