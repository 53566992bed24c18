/*
 * Reads and changes the cards of an own address, keeping the rows on the device and the cloud copy
 * in step. Reads fall back from one source to the next and end with a made-up default card, so a
 * caller gets a card even when nothing is stored. The cloud holds the cards as one list, so every
 * change uploads the whole list. Updating and deleting upload first and touch the database only
 * after that succeeds; creating a card and choosing the default store first and report a failed
 * upload with a code of its own.
 */
#include <algorithm>

#include "business/upload/tfilenetmanager.h"
#include "chat/api/contacterrors.h"
#include "chat/contact/contactreply.h"
#include "chat/contact/contactstore.h"
#include "chat/contact/tcontactmanager.h"
#include "chat/model/tcard.h"
#include "chat/model/vcard.h"
#include "common/text.h"
#include "tlog/log.h"

namespace lvrx {
namespace {

// The card of an address that has none. It is not stored.
CardPtr makeDefaultCard(const std::string& myQuarid) {
  std::vector<std::string> parts;
  splitOnString(myQuarid, "@", parts);

  auto card = std::make_shared<TCard>();
  card->quarid = myQuarid;
  card->name = parts.size() == 2 ? parts.front() : myQuarid;
  card->emails = {myQuarid};
  card->isDefault = true;
  card->content = vcardToString({
      .name = {card->name},
      .photo = {TFileNetManager::getInstance().getImageUrl(myQuarid, myQuarid, /*group=*/"")},
      .emails = {{myQuarid}},
  });
  return card;
}

// Logs the outcome of a change; a failure is code 10013 "`operation` failed".
TError changeResult(const std::string& operation, const std::string& myQuarid, int cardId,
                    bool succeeded) {
  const std::string subject = "TContactManagerImpl::" + operation + " quarid:" + myQuarid +
                              " cardId:" + intToString(cardId);
  if (succeeded) {
    LOG_INFO << subject << " succeed";
    return {};
  }
  LOG_ERROR << subject << " failed";
  return {kErrChangeFailed, operation + " failed"};
}

}  // namespace

TError TContactManagerImpl::getMyLocalCards(const std::string& myQuarid, CardList& cards) {
  db().getCards(myQuarid, cards);
  LOG_INFO << "TContactManagerImpl::getMyLocalCards quarid:" << myQuarid
           << " cards size:" << cards.size();
  if (cards.empty()) cards.push_back(makeDefaultCard(myQuarid));
  return {};
}

TError TContactManagerImpl::getMyCards(const std::string& myQuarid, CardList& cards) {
  // A sync that succeeds but brings no card counts as not fetched, and the stored cards are used
  // instead. Either way the method reports success.
  const bool fetched = syncMyCardsFromCloud(myQuarid, cards).isSuccess() && !cards.empty();
  if (!fetched) getMyLocalCards(myQuarid, cards);
  LOG_INFO << "TContactManagerImpl::getMyCards quarid:" << myQuarid
           << " cards size:" << cards.size();
  return {};
}

TError TContactManagerImpl::getDefaultCard(const std::string& myQuarid, CardPtr& card,
                                           bool fromCloud) {
  LOG_INFO << "TContactManagerImpl::getDefaultCard myquarid:" << myQuarid;
  if (db().getDefaultCard(myQuarid, card)) return {};
  if (fromCloud) {
    // Here the caller waits for the cloud. Without fromCloud it gets a made-up card at once, and
    // the sync runs as a posted task whose result is seen by later calls through the database.
    card = syncMyCardsOrMakeDefault(myQuarid);
    return {};
  }
  LOG_ERROR << "TContactManagerImpl::getDefaultCard myquarid:" << myQuarid
            << " not found local and create";
  card = makeDefaultCard(myQuarid);
  client_.postMessageTask(trace_task([this, myQuarid] {
    // getOrgContactListFromServer holds the same mutex for its whole run, so the two do not
    // interleave their requests and writes.
    const std::lock_guard lock(cloudMutex_);
    syncMyCardsOrMakeDefault(myQuarid);
  }));
  return {};
}

CardPtr TContactManagerImpl::syncMyCardsOrMakeDefault(const std::string& myQuarid) {
  CardList cards;
  const TError fetched = syncMyCardsFromCloud(myQuarid, cards);
  if (const auto marked = std::ranges::find_if(cards, &TCard::isDefault); marked != cards.end()) {
    return *marked;
  }
  const CardPtr made = makeDefaultCard(myQuarid);
  // Only a definite "not found" from the cloud lets the made-up card be stored. After any other
  // failure the account may have cards that were not seen, and a stored default would keep
  // getDefaultCard from looking for them again.
  if (fetched.code == kServerNotFound) {
    db().inTransaction(myQuarid, [&] {
      CardPtr stored;
      // The check is repeated inside the transaction, so a default card stored in the meantime is
      // left in place.
      return db().getDefaultCard(myQuarid, stored) || db().saveCardList({made});
    });
  }
  return made;
}

TError TContactManagerImpl::createMyCard(const CardPtr& card, int& cardId) {
  // A copy is stored, so the caller's card does not change; the new id is handed back through
  // cardId.
  const auto created = std::make_shared<TCard>(*card);
  const bool stored = addCard(created);
  const TError result = changeResult("createMyCard", card->quarid, created->cardId, stored);
  if (!stored) return result;

  // The card stays stored with its id either way, and goes to the cloud with the next change.
  cardId = created->cardId;
  if (uploadStoredCards(card->quarid)) return {};
  LOG_ERROR << "TContactManagerImpl::createMyCard quarid:" << card->quarid
            << " upload to cloud failed";
  return {kErrCloudCopyFailed, "uploadMyCard failed"};
}

TError TContactManagerImpl::updateMyCard(const CardPtr& card) {
  // A card without an id is not stored yet, so it is created. The new id is not passed on to the
  // caller.
  if (int newId = kNoCardId; card->cardId == kNoCardId) return createMyCard(card, newId);

  CardList cards;
  db().getCards(card->quarid, cards);
  const auto stored = std::ranges::find(cards, card->cardId, &TCard::cardId);
  const bool known = stored != cards.end();
  // The new version takes the old one's place in the list, so the upload holds it beside the
  // unchanged cards. An unknown id fails with no upload.
  if (known) *stored = card;
  const bool updated =
      known && uploadMyCardsToCloud(card->quarid, cards).isSuccess() && db().updateCardList({card});
  return changeResult("updateMyCard", card->quarid, card->cardId, updated);
}

TError TContactManagerImpl::deleteMyCard(const std::string& myQuarid, int cardId) {
  CardList cards;
  db().getCards(myQuarid, cards);
  // An address with fewer than two stored cards is refused before anything is sent.
  if (cards.size() < 2) return {kErrLastCard, "at least one card must be remained"};

  std::erase_if(cards, [&](const CardPtr& card) { return card->cardId == cardId; });
  // If the upload fails, the row stays, so the card is not gone here while other devices still
  // have it.
  const bool deleted =
      uploadMyCardsToCloud(myQuarid, cards).isSuccess() && db().deleteCard(myQuarid, cardId);
  return changeResult("deleteMyCard", myQuarid, cardId, deleted);
}

TError TContactManagerImpl::setDefaultCard(const std::string& myQuarid, int cardId) {
  const bool marked = db().setDefaultCard(myQuarid, cardId);
  const TError result = changeResult("setDefaultCard", myQuarid, cardId, marked);
  // After a failed upload the new default stays marked on the device, and the error tells that
  // only the cloud copy lags behind.
  if (!marked || uploadStoredCards(myQuarid)) return result;
  LOG_INFO << "TContactManagerImpl::setDefaultCard quarid:" << myQuarid << " uploadtocloud failed!";
  return {kErrCloudCopyFailed, "uploadcloud failed"};
}

// Reads the rows afresh, so it has to run after the change is stored.
bool TContactManagerImpl::uploadStoredCards(const std::string& myQuarid) {
  CardList cards;
  return db().getCards(myQuarid, cards) && uploadMyCardsToCloud(myQuarid, cards).isSuccess();
}

}  // namespace lvrx
