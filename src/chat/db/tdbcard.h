#pragma once

#include <string>
#include <string_view>

#include "chat/db/tdbaccess.h"
#include "chat/model/fwd.h"

namespace lvrx {

// The user's own business cards. Where a card's `content` is a vCard, its other descriptive fields
// follow that: in records that are read, and in the caller's records when they are written.
class CardTable : public virtual DbAccess {
 public:
  // Adds or replaces, each in the database of its `quarid`. A card without id gets the next one,
  // which `getMaxCardId` then tells; the record keeps `kNoCardId`.
  bool saveCardList(const CardList& cards);
  // False when a card is not stored; the others are written all the same.
  bool updateCardList(const CardList& cards);
  // False, with nothing changed, for an unknown card.
  bool setDefaultCard(std::string_view myQuarid, int cardId);
  // False when the card's `ext` has no such member.
  bool deleteCardExtKey(std::string_view myQuarid, int cardId, const std::string& key);
  // Both are true also when there was nothing to delete.
  bool deleteCard(std::string_view myQuarid, int cardId);
  bool deleteAllCards(std::string_view myQuarid);

  // All are false when there is no such card.
  bool getCards(std::string_view myQuarid, CardList& out);
  bool getCardById(std::string_view myQuarid, int cardId, CardPtr& out);
  bool getDefaultCard(std::string_view myQuarid, CardPtr& out);
  // The newest card issued by the organisation.
  bool getOrgCard(std::string_view myQuarid, CardPtr& out);
  bool getMaxCardId(std::string_view myQuarid, int& out);

  // For the other table families.
  static bool queryDefaultCard(TChatDb& db, CardPtr& out);
};

}  // namespace lvrx
