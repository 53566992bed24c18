#include "chat/model/vcard.h"
#include "common/files.h"
#include "common/text.h"

namespace lvrx {
namespace {

// Values and parameters come from peers. Neither may end its line, and a parameter may not start
// the value: that would let a name or a remark add properties to the card.
std::string safeValue(std::string_view value) {
  std::string text(value);
  for (const char* lineBreak : {"\r\n", "\r", "\n"}) text = replaceAll(text, lineBreak, "\\n");
  return text;
}

std::string safeParameters(const VCardProperty& property) {
  std::string text;
  if (!property.m_para.empty()) text += ';' + property.m_para;
  if (!property.m_skey.empty() && !property.m_stype.empty()) {
    text += ';' + property.m_skey + '=' + property.m_stype;
  }
  std::erase_if(text, [](char c) { return c == '\r' || c == '\n' || c == ':'; });
  return text;
}

void appendLine(std::string_view name, const VCardProperty& property, std::string& text) {
  if (property.m_value.empty()) return;
  text += name;
  text += safeParameters(property) + ':' + safeValue(property.m_value) + '\n';
}

}  // namespace

std::string vcardToString(const VCard& card) {
  std::string text = "BEGIN:VCARD\nVERSION:3.0\n";
  for (const VCardField& field : vcardFields()) {
    if (field.single) {
      appendLine(field.name, card.*field.single, text);
    } else {
      for (const VCardProperty& property : card.*field.list) appendLine(field.name, property, text);
    }
  }
  return text + "END:VCARD\n";
}

bool writeVCardFile(const std::string& path, const VCard& card) {
  return writeFile(path, vcardToString(card));
}

bool saveVCardFile(const std::string& path, std::string_view text) {
  VCard card;
  return parseVCard(text, card) && writeVCardFile(path, card);
}

}  // namespace lvrx
