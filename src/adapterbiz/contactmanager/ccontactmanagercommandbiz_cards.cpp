#include <algorithm>
#include <iterator>

#include "adapterbiz/contactmanager/ccontactmanagercommandbiz.h"
#include "adapterbiz/engine.h"
#include "adapterbiz/json/contactjson.h"
#include "adapterbiz/json/listjson.h"
#include "adapterbiz/json/recordreaders.h"
#include "adapterbiz/json/resultjson.h"
#include "chat/api/icontactmanager.h"
#include "chat/model/quarid.h"
#include "chat/model/tcard.h"
#include "common/ids.h"

namespace lvrx {
namespace {

// The cards of an address that is no account of this installation are neither read nor written
// here: a default card made for it, or one stored or uploaded for it, would pass for that
// person's own.
TError notOwnAddress(const std::string& quarid) {
  const QuaridList own = contactManager().getMyQuridList();
  if (std::ranges::any_of(own, [&](const QuaridPtr& mine) { return mine->quarid == quarid; })) {
    return {};
  }
  return {kErrFailed, "not an own address: " + quarid};
}

template <TError (IContactManager::*read)(const std::string&, CardList&)>
Answer listCards(const Request& request) {
  const std::string quarid = accountAddress(request.requireString("quarid"));
  if (TError refused = notOwnAddress(quarid); !refused.isSuccess()) return refused;
  CardList cards;
  (contactManager().*read)(quarid, cards);
  StyledListAnswer answer(errorToJsonValue({}), "cardList");
  for (const CardPtr& card : cards) {
    if (!answer.add(cardToJsonValue(*card))) break;
  }
  return std::move(answer).finish();
}

Answer answerNull(const Request&) { return Json::Value(); }

// An address that is not one's own is answered as a failure, beside the cards of the others.
Answer getMyDefCards(const Request& request) {
  TError lastSuccess;
  TError refused;
  CardList defaults;
  for (const std::string& quarid : request.accounts()) {
    if (TError notOwn = notOwnAddress(quarid); !notOwn.isSuccess()) {
      refused = std::move(notOwn);
      continue;
    }
    CardList cards;
    const TError result = contactManager().getMyCards(quarid, cards);
    if (!result.isSuccess()) continue;
    lastSuccess = result;
    std::ranges::copy_if(cards, std::back_inserter(defaults), &TCard::isDefault);
  }
  return cardListToJson(refused.isSuccess() ? lastSuccess : refused, defaults);
}

Answer getMyDefCardsFromLocal(const Request& request) {
  TError lastFailure;
  CardList defaults;
  for (const std::string& quarid : request.accounts()) {
    if (TError notOwn = notOwnAddress(quarid); !notOwn.isSuccess()) {
      lastFailure = std::move(notOwn);
      continue;
    }
    CardPtr card;
    const TError result = contactManager().getDefaultCard(quarid, card, /*fromCloud=*/true);
    if (!result.isSuccess()) {
      lastFailure = result;
    } else if (card) {
      defaults.push_back(card);
    }
  }
  return cardListToJson(lastFailure, defaults);
}

Answer getDefaultCard(const Request& request) {
  const std::string quarid = request.account();
  if (TError refused = notOwnAddress(quarid); !refused.isSuccess()) return refused;
  CardPtr card;
  const TError result = contactManager().getDefaultCard(quarid, card, /*fromCloud=*/true);
  Json::Value answer = card ? cardToJsonValue(*card) : Json::Value();
  setJsonMembers(answer, {{"code", result.code}, {"desc", result.desc}});
  return answer;
}

// A card to write, with the address that it belongs to written as the account's.
CardPtr cardToWrite(const Request& request, TError& refused) {
  CardPtr card = jsonToCard(request.text());
  card->quarid = accountAddress(card->quarid);
  refused = notOwnAddress(card->quarid);
  return card;
}

Answer createMyCard(const Request& request) {
  int cardId = kNoCardId;
  TError result;
  const CardPtr card = cardToWrite(request, result);
  if (result.isSuccess()) result = contactManager().createMyCard(card, cardId);
  return errorToJsonValue(result, {{"cardId", cardId}});
}

Answer updateMyCard(const Request& request) {
  TError refused;
  const CardPtr card = cardToWrite(request, refused);
  return refused.isSuccess() ? contactManager().updateMyCard(card) : refused;
}

Answer deleteMyCard(const Request& request) {
  const std::string quarid = request.account();
  if (TError refused = notOwnAddress(quarid); !refused.isSuccess()) return refused;
  return contactManager().deleteMyCard(quarid, request.getIntParam("cardId", kNoCardId));
}

Answer setDefaultCard(const Request& request) {
  const std::string quarid = request.account();
  if (TError refused = notOwnAddress(quarid); !refused.isSuccess()) return refused;
  return contactManager().setDefaultCard(quarid, request.getIntParam("cardId", kNoCardId));
}

Answer uploadPrivateSetting(const Request& request) {
  return contactManager().uploadPrivateSetting(request.account(), request.getStringParam("key"),
                                               request.getStringParam("value"));
}

// The value travels in "desc".
Answer getPrivateSetting(const Request& request) {
  std::string value = request.getStringParam("value");
  const TError result =
      contactManager().getPrivateSetting(request.account(), request.getStringParam("key"), value);
  return TError(result.code, value);
}

Answer deletePrivateSetting(const Request& request) {
  return contactManager().deletePrivateSetting(request.account(), request.getStringParam("key"));
}

}  // namespace

CommandTable CContactManagerCommandBiz::cardCommands() {
  return {
      {Command::getMyCards, listCards<&IContactManager::getMyCards>},
      {Command::getMyCardsFromLocal, listCards<&IContactManager::getMyLocalCards>},
      {Command::getMyCardsFromServer, answerNull},
      {Command::getMyDefCards, getMyDefCards},
      {Command::getMyDefCardsFromLocal, getMyDefCardsFromLocal},
      {Command::getDefaultCard, getDefaultCard},
      {Command::createMyCard, createMyCard},
      {Command::updateMyCard, updateMyCard},
      {Command::deleteMyCard, deleteMyCard},
      {Command::setDefaultCard, setDefaultCard},
      {Command::uploadPrivateSetting, uploadPrivateSetting},
      {Command::getPrivateSetting, getPrivateSetting},
      {Command::deletePrivateSetting, deletePrivateSetting},
  };
}

}  // namespace lvrx
