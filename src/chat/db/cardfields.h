#pragma once

#include "chat/model/vcard.h"

namespace lvrx {

// Sets the fields that own cards and phone-book entries take from their vCard. A property that it
// lacks clears the field. Unlike `TCardParserImpl`, this never computes the pinyin from the name.
void takeCardFields(const VCard& vcard, auto& record) {
  record.name = vcard.name.m_value;
  record.namePinyin = vcard.spell.m_value;
  record.avatar = vcard.photo.m_value;
  record.title = vcard.title.m_value;
  record.org = vcard.org.m_value;
}

}  // namespace lvrx
