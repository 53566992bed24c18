// The copy of the own cards that follows an account from device to device. The organisation's card
// is no part of it.
#include <algorithm>

#include "chat/codec/strictreader.h"
#include "chat/contact/cloudstore.h"
#include "chat/contact/contactreply.h"
#include "chat/contact/contactstore.h"
#include "chat/contact/tcontactmanager.h"
#include "chat/model/cardcloudjson.h"
#include "common/json.h"
#include "tlog/log.h"

namespace lvrx {
namespace {

constexpr char kCardsKey[] = "myCards";

CardList readCloudCards(StrictReader& read, const Json::Value& reply, const std::string& myQuarid) {
  // The content is JSON kept as text inside the JSON reply, so it is parsed a second time.
  const Json::Value content = parseJsonOrNull(read.text(read.child(reply, "data"), "content"));
  CardList cards;
  for (const Json::Value& item : elements(content)) {
    const auto card = std::make_shared<TCard>();
    cardFromCloudJson(item, *card);
    // These choose the row and fill it, so a guess would overwrite a good card.
    card->cardId = read.number(item, "cardId");
    card->content = read.text(item, "content");
    // Entries of another account are skipped, and so are organisation cards, which
    // uploadMyCardsToCloud leaves out as well.
    if (item.isNull() || card->isOrg || !namesAccount(read.text(item, "quarid"), myQuarid))
      continue;
    card->quarid = myQuarid;
    cards.push_back(card);
  }
  return cards;
}

}  // namespace

TError TContactManagerImpl::uploadMyCardsToCloud(const std::string& myQuarid,
                                                 const CardList& cards) {
  LOG_INFO << "TContactManagerImpl::uploadMyCardsToCloud qurid:" << myQuarid;
  Json::Value content;  // Null for no cards.
  for (const CardPtr& card : cards) {
    // A list that holds nothing but the organisation's card therefore uploads the same null as an
    // empty one.
    if (!card->isOrg) content.append(cardToCloudJson(*card));
  }
  const TError result = putCloudContent(client_, myQuarid, kCardsKey, styledJson(content));
  if (!isPlainSuccess(result)) {
    LOG_INFO << "TContactManagerImpl::uploadMyCardsToCloud result:" << result;
  }
  return result;
}

TError TContactManagerImpl::syncMyCardsFromCloud(const std::string& myQuarid, CardList& cards) {
  LOG_INFO << "TContactManagerImpl::syncMyCardsFromCloud qurid:" << myQuarid;
  Json::Value reply;
  TError result = getCloudContent(client_, myQuarid, kCardsKey, LinkChoice::Short, reply);
  // The exchange and the service's own code are checked in turn; a "not found" stated by the
  // service is passed on, and syncMyCardsOrMakeDefault depends on it.
  if (result.isSuccess()) result = requireCode200(reply);
  if (!isPlainSuccess(result)) {
    LOG_INFO << "TContactManagerImpl::syncMyCardsFromCloud result:" << result;
    return result;
  }

  StrictReader read;
  const CardList fetched = readCloudCards(read, reply, myQuarid);
  // One unreadable field rejects the whole list before anything is written, so the database never
  // takes half of it. A readable list without usable cards also writes nothing.
  if (!read.ok() || fetched.empty()) return read.error();
  // The device looks for a marked default, so if none of the cards has the mark, the first gets it
  // before the save: of two unmarked cards, the first becomes the default.
  if (std::ranges::none_of(fetched, &TCard::isDefault)) fetched.front()->isDefault = true;
  if (!db().saveCardList(fetched)) return dbResult(false);
  // The cards are appended only after they are stored; on every earlier return the caller's list
  // is as it was.
  cards.insert(cards.end(), fetched.begin(), fetched.end());
  return {};
}

}  // namespace lvrx
