#include "adapterbiz/json/contactjson.h"
#include "adapterbiz/json/listjson.h"
#include "adapterbiz/json/resultjson.h"
#include "adapterbiz/listener/cqzclientsdklistener.h"
#include "chat/model/tcontact.h"

namespace lvrx {
namespace {

using enum EventShape;

template <typename Post>
void postContactList(const ContactList& contacts, Post post) {
  if (contacts.empty()) return post(errorToJsonValue({kErrFailed, "contactsList is null"}));
  postListInParts(
      errorToJsonValue({}), "contactsList", contacts,
      [](const ContactPtr& contact) {
        return contact ? contactToJsonValue(*contact) : Json::Value();
      },
      post);
}

std::string sessionIdOf(const ContactPtr& contact) {
  return contact ? contact->myQuarid + ":" + contact->quarid : std::string();
}

}  // namespace

void CQZClientSDKListener::onLoginResp(const std::string& quarid, int64_t lastInitialTime,
                                       const TError& result) {
  events_.post(
      ObjectResponse, "onLoginResp",
      jsonObject(
          {{"code", result.code}, {"quarid", quarid}, {"lastInitialTime", lastInitialTime}}));
}

void CQZClientSDKListener::onLogoutResp(const std::string& quarid, const TError& result) {
  repsonseCodeToJson("onLogoutResp", result.code, quarid);
}

void CQZClientSDKListener::onServerError(const std::string&, const std::string&,
                                         const TError& error) {
  repsonseCodeToJson("onServerError", error.code, {});
}

void CQZClientSDKListener::repsonseCodeToJson(const char* name, int code,
                                              const std::string& quarid) const {
  events_.post(ObjectResponse, name, jsonObject({{"code", code}, {"quarid", quarid}}));
}

void CQZClientSDKListener::onSyncQuaridInfo(const std::string& quarid, int, SyncInfoType step,
                                            const TError& result) {
  events_.post(Flat, "onSyncQuaridInfo",
               errorToJsonValue(result, {{"quarid", quarid}, {"SyncInfoType", toNumber(step)}}));
}

void CQZClientSDKListener::onContactChanged(const std::string& sessionId) {
  events_.post(Flat, "onContactChanged", jsonObject({{"sessionId", sessionId}}));
}

void CQZClientSDKListener::onAddrGroupUpdated(const ContactList& contacts) {
  postContactList(contacts, [&](Json::Value part) {
    events_.post(TextResponse, "onAddrGroupUpdated", std::move(part));
  });
}

void CQZClientSDKListener::onAddContact(const ContactPtr& contact) {
  events_.post(Flat, "onAddContact", jsonObject({{"sessionId", sessionIdOf(contact)}}));
}

void CQZClientSDKListener::onUpdateContact(const ContactPtr& contact) {
  onContactChanged(sessionIdOf(contact));
}

void CQZClientSDKListener::handleContactList(const ContactList& contacts) {
  postContactList(contacts, [&](const Json::Value& part) { events_.postUnnamed(part); });
}

void CQZClientSDKListener::handleCard(const CardPtr& card) {
  events_.postUnnamed(
      errorToJsonValue({}, {{"card", card ? cardToJsonValue(*card) : Json::Value()}}));
}

}  // namespace lvrx
