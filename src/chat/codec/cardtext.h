// Business cards to and from vCard text. Only the values of N, PHOTO, ORG, TITLE, NOTE, BDAY,
// X-MAIL-SIGNATURE, EMAIL, ADR and TEL take part.
#pragma once

#include <string>

#include "chat/model/fwd.h"
#include "common/terror.h"

namespace lvrx {

inline constexpr int kErrBadVCard = 10022;

// `card` is always replaced by a new one, which stays empty when `text` is not a vCard.
TError parseCardFromVCard(const std::string& text, CardPtr& card);

// Fails, with `text` untouched, only for a null card.
TError cardToVCardText(const CardPtr& card, std::string& text);

}  // namespace lvrx
