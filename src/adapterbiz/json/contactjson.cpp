#include "adapterbiz/json/contactjson.h"

#include "adapterbiz/json/resultjson.h"
#include "adapterbiz/json/vcardjson.h"
#include "chat/model/leadingpart.h"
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

// A contact and a card show their names and vCards by their leading parts, which is all that a
// peer or the service can make them cost each list and search.
Json::Value contactToJsonValue(const TContact& contact) {
  const std::string card = leadingVCard(contact.cardContent);
  Json::Value vcard;
  vcardTextToJson(card, vcard);
  return jsonObject({
      {"type", toNumber(contact.type)},
      {"quarid", contact.quarid},
      {"myQuarid", contact.myQuarid},
      {"cardContent", card},
      {"myCardid", contact.myCardid},
      {"pubKey", contact.pubKey},
      {"isEmail", contact.isEmail != 0},
      {"status", contact.status},
      {"src", toNumber(contact.src)},
      {"latestCardContent", leadingVCard(contact.latestCardContent)},
      {"ext", leadingPart(contact.ext)},
      {"name", leadingPart(contact.name)},
      {"namePinyin", leadingPart(contact.namePinyin)},
      {"avatar", contact.avatar},
      {"title", leadingPart(contact.title)},
      {"org", leadingPart(contact.org)},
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
      {"name", leadingPart(card.name)},
      {"namePinyin", leadingPart(card.namePinyin)},
      {"avatar", card.avatar},
      {"cardId", card.cardId},
      {"content", leadingVCard(card.content)},
      {"editable", card.editable},
      {"ext", card.ext},
      {"title", leadingPart(card.title)},
      {"org", leadingPart(card.org)},
      {"isDefault", card.isDefault},
      {"isOrg", card.isOrg},
  });
}

Json::Value cardToJsonValue(const TCard& card) {
  Json::Value object = commonCardMembers(card);
  object["signature"] = card.signature;
  vcardTextToJson(leadingVCard(card.content), object);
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
