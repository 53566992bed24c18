// The vCard of a contact or a group member.
#include "chat/model/vcard.h"

#include "chat/model/tcard.h"
#include "chat/model/tcardparser.h"
#include "fuzz/support/target.h"

namespace lvrx::fuzz {
namespace {

size_t countProperties(const VCard& card) {
  size_t count = 0;
  for (const VCardField& field : vcardFields()) {
    // A list counts once per element, a single field as 1 if its value is not empty and as 0
    // otherwise.
    count += field.list ? (card.*field.list).size() : !(card.*field.single).m_value.empty();
  }
  return count;
}

}  // namespace

Seeds setUp() {
  std::string everyProperty = "BEGIN:VCARD\nVERSION:3.0\n";
  for (const VCardField& field : vcardFields()) {
    everyProperty += std::string(field.name) + ";CHARSET=UTF-8;TYPE=WORK:张三 Zhang\n";
  }
  return {everyProperty + "END:VCARD\n",
          "BEGIN:VCARD\r\nitem1.EMAIL;type=\"a:b\":bob@example.com\r\nNOTE:folded\r\n text\r\n"
          "N;ENCODING=QUOTED-PRINTABLE:=E5=BC=\r\n=A0\r\nEND:VCARD\r\n"};
}

void run(std::string_view input) {
  const auto record = std::make_shared<TCard>();
  record->content = input;
  TCardParserImpl().handleCard(record);

  VCard card;
  if (!parseVCard(input, card)) return;
  // No value may smuggle a property into the written card.
  VCard reread;
  // Whatever parseVCard() accepts must be readable again once written. The count may fall on the
  // way but not rise, as it would if a line break inside a value were written raw and the text
  // "TEL:1" after it were read as a property.
  check(parseVCard(vcardToString(card), reread));
  check(countProperties(reread) <= countProperties(card));
}

}  // namespace lvrx::fuzz
