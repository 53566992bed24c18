#pragma once

#include "chat/codec/cardtext.h"
#include "chat/model/tcontact.h"

namespace lvrx {

// Replaces the contact's name, pinyin, avatar, title and organisation with those of its vCard, and
// gives the card. Null, with nothing changed, when `cardContent` is no vCard.
inline CardPtr describeFromVCard(TContact& contact) {
  CardPtr card;
  if (!parseCardFromVCard(contact.cardContent, card).isSuccess()) return nullptr;
  contact.name = card->name;
  contact.namePinyin = card->namePinyin;
  contact.avatar = card->avatar;
  contact.title = card->title;
  contact.org = card->org;
  return card;
}

}  // namespace lvrx
