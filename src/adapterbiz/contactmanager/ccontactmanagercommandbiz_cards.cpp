#include <algorithm>
#include <iterator>

#include "adapterbiz/contactmanager/ccontactmanagercommandbiz.h"
#include "adapterbiz/engine.h"
#include "adapterbiz/json/contactjson.h"
#include "adapterbiz/json/listjson.h"
#include "adapterbiz/json/recordreaders.h"
#include "adapterbiz/json/resultjson.h"
#include "chat/api/icontactmanager.h"
#include "chat/model/tcard.h"

namespace lvrx {
namespace {

template <TError (IContactManager::*read)(const std::string&, CardList&)>
Answer listCards(const Request& request) {
  CardList cards;
  (contactManager().*read)(request.requireString("quarid"), cards);
  StyledListAnswer answer(errorToJsonValue({}), "cardList");
  for (const CardPtr& card : cards) {
    if (!answer.add(cardToJsonValue(*card))) break;
  }
  return std::move(answer).finish();
}

Answer answerNull(const Request&) { return Json::Value(); }

Answer getMyDefCards(const Request& request) {
  TError lastSuccess;
  CardList defaults;
  for (const std::string& quarid : request.accounts()) {
    CardList cards;
    const TError result = contactManager().getMyCards(quarid, cards);
    if (!result.isSuccess()) continue;
    lastSuccess = result;
    std::ranges::copy_if(cards, std::back_inserter(defaults), &TCard::isDefault);
  }
  return cardListToJson(lastSuccess, defaults);
}

Answer getMyDefCardsFromLocal(const Request& request) {
  TError lastFailure;
  CardList defaults;
  for (const std::string& quarid : request.accounts()) {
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
  CardPtr card;
  const TError result =
      contactManager().getDefaultCard(request.account(), card, /*fromCloud=*/true);
  Json::Value answer = card ? cardToJsonValue(*card) : Json::Value();
  setJsonMembers(answer, {{"code", result.code}, {"desc", result.desc}});
  return answer;
}

Answer createMyCard(const Request& request) {
  int cardId = kNoCardId;
  const TError result = contactManager().createMyCard(jsonToCard(request.text()), cardId);
  return errorToJsonValue(result, {{"cardId", cardId}});
}

Answer updateMyCard(const Request& request) {
  return contactManager().updateMyCard(jsonToCard(request.text()));
}

Answer deleteMyCard(const Request& request) {
  return contactManager().deleteMyCard(request.account(), request.getIntParam("cardId", kNoCardId));
}

Answer setDefaultCard(const Request& request) {
  return contactManager().setDefaultCard(request.account(),
                                         request.getIntParam("cardId", kNoCardId));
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
