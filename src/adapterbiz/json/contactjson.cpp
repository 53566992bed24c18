#include "adapterbiz/json/contactjson.h"

#include "adapterbiz/json/resultjson.h"
#include "adapterbiz/json/vcardjson.h"
#include "chat/model/quarid.h"
#include "chat/model/tcard.h"
#include "chat/model/tcontact.h"
#include "chat/model/tdomain.h"
#include "common/json.h"

namespace lvrx {
namespace {

bool isWritable(const TContact& contact) {
  return contact.type != ContactType::MailGroup || contact.src == ContactSource::MailGroup;
}

const char* accountTypeOf(const TError& lookup) {
  if (lookup.code == kErrNoPublicKey) return "invalid";
  return lookup.code == kErrAddressIsEmail ? "email" : "quarid";
}

}  // namespace

Json::Value contactToJsonValue(const TContact& contact) {
  Json::Value vcard;
  vcardTextToJson(contact.cardContent, vcard);
  return jsonObject({
      {"type", toNumber(contact.type)},
      {"quarid", contact.quarid},
      {"myQuarid", contact.myQuarid},
      {"cardContent", contact.cardContent},
      {"myCardid", contact.myCardid},
      {"pubKey", contact.pubKey},
      {"isEmail", contact.isEmail != 0},
      {"status", contact.status},
      {"src", toNumber(contact.src)},
      {"latestCardContent", contact.latestCardContent},
      {"ext", contact.ext},
      {"name", contact.name},
      {"namePinyin", contact.namePinyin},
      {"avatar", contact.avatar},
      {"title", contact.title},
      {"org", contact.org},
      {"srcUrl", contact.srcUrl},
      {"detailUrl", contact.detailUrl},
      {"writable", isWritable(contact)},
      {"vcard", vcard},
  });
}

void appendContactJson(Json::Value& object, const char* key, const TContact& contact) {
  object[key].append(contactToJsonValue(contact));
}

void appendContactListJson(Json::Value& object, const char* key, const ContactList& contacts) {
  object[key] = toJsonArray(contacts, [](const ContactPtr& contact) {
    return contact ? contactToJsonValue(*contact) : Json::Value();
  });
}

Json::Value commonCardMembers(const TCard& card) {
  return jsonObject({
      {"quarid", card.quarid},
      {"name", card.name},
      {"namePinyin", card.namePinyin},
      {"avatar", card.avatar},
      {"cardId", card.cardId},
      {"content", card.content},
      {"editable", card.editable},
      {"ext", card.ext},
      {"title", card.title},
      {"org", card.org},
      {"isDefault", card.isDefault},
      {"isOrg", card.isOrg},
  });
}

Json::Value cardToJsonValue(const TCard& card) {
  Json::Value object = commonCardMembers(card);
  object["signature"] = card.signature;
  vcardTextToJson(card.content, object);
  return object;
}

Json::Value quaridToJsonValue(const Quarid& quarid) {
  return jsonObject({
      {"quarid", quarid.quarid},
      {"pubKey", quarid.pubKey},
      {"contactVersion", quarid.contactVersion},
      {"source", quarid.source},
      {"ext", quarid.ext},
  });
}

std::string quaridDetailToJson(const Quarid& quarid, const TError& error) {
  Json::Value object = quaridToJsonValue(quarid);
  setJsonMembers(object, {
                             {"code", error.code},
                             {"desc", error.desc},
                             {"accout_type", accountTypeOf(error)},
                             {"lastSeqId", 0},  // Messages are numbered by session, not by account.
                             {"orgVersion", quarid.orgVersion},
                             {"lastEventSeqId", quarid.lastSeqId},
                             {"type", toNumber(quarid.type)},
                             {"lastInitialTime", quarid.lastInitialTime},
                         });
  return styledJson(object);
}

Json::Value domainToJsonValue(const TDomain& domain) {
  return jsonObject({
      {"domain", domain.domain},
      {"contactSource", domain.contactSource},
      {"contactWebSource", domain.contactWebSource},
      {"friendlyDomain", domain.friendlyDomain},
      {"activationMode", toNumber(domain.activationMode)},
      {"status", domain.status},
  });
}

}  // namespace lvrx
