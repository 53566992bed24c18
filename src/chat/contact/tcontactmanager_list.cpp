// The account's own contact list: its sync with the gateway, and single contacts of it.

#include "chat/api/ichatmanager.h"
#include "chat/codec/cardtext.h"
#include "chat/codec/gatewayrequest.h"
#include "chat/codec/membertypes.h"
#include "chat/codec/requestbody.h"
#include "chat/contact/mailproviders.h"
#include "chat/contact/tcontactmanager.h"
#include "chat/db/tdbimpl.h"
#include "chat/model/itcardhandler.h"
#include "chat/model/quarid.h"
#include "chat/model/tcontact.h"
#include "common/json.h"
#include "common/text.h"
#include "tlog/log.h"

namespace lvrx {
namespace {

constexpr int kErrNoContact = 10016;
constexpr int kErrNoContactCard = 10020;

std::string makeGetContactsRequest(const std::string& myQuarid) {
  const QuaridPtr account = LVRXDBImpl::getInstance().getQuarid(myQuarid);
  Json::Value query;
  query["myQuarid"] = myQuarid;
  query["version"] = account ? account->contactVersion : 0;
  return makeQueryRequest(std::move(query));
}

ContactPtr readRelation(const Json::Value& relation, const std::string& myQuarid) {
  auto contact = std::make_shared<TContact>();
  contact->myQuarid = myQuarid;
  contact->myCardid = toInt(readString(relation, "myVcardId"));
  contact->quarid = readString(relation, "oppositeQuarid");
  contact->cardContent = readString(relation, "oppositeVcard");
  contact->status = readInt(relation, "status");
  contact->pubKey = readString(relation, "publicKey");
  contact->ext = readString(relation, "ext");
  contact->type = ContactType{readInt(relation, "contactType", toNumber(ContactType::Person))};
  if (contact->type == ContactType::Person) {
    contact->isEmail = isMailProviderAddress(contact->quarid) ? 1 : readInt(relation, "isEmail");
  }
  return contact;
}

void keepLocalEdits(TContact& contact) {
  ContactPtr stored;
  LVRXDBImpl::getInstance().getContact(contact.myQuarid, contact.quarid, stored,
                                       /*includeGroups=*/true, /*includeDeleted=*/false);
  if (!stored) return;
  contact.name = stored->name;
  contact.namePinyin = stored->namePinyin;
  contact.avatar = stored->avatar;
  contact.cardEdited = stored->cardEdited;
  contact.src = stored->src;
  if (stored->cardEdited) contact.cardContent = stored->cardContent;
}

TError readRelations(const Json::Value& data, const std::string& myQuarid, ContactList& contacts) {
  if (!member(data, "relations").isArray()) {
    LOG_ERROR << "TContactManagerImpl::getContactListFromServer format error";
    return {kErrJson, "relation list json format error"};
  }
  if (TError types = checkMemberTypes(data, {.numbers = {"version"}}); !types.isSuccess()) {
    return types;
  }
  for (const Json::Value& relation : readArray(data, "relations")) {
    const TError types = checkMemberTypes(
        relation,
        {.texts = {"myQuarid", "myVcardId", "oppositeQuarid", "oppositeVcard", "publicKey", "ext"},
         .numbers = {"status", "contactType"}});
    if (!types.isSuccess()) return types;
    // The owner would choose the database that the row goes to.
    const std::string owner = readString(relation, "myQuarid");
    if (!owner.empty() && !equalsIgnoreCase(owner, myQuarid)) continue;
    contacts.push_back(readRelation(relation, myQuarid));
    keepLocalEdits(*contacts.back());
  }
  return {};
}

}  // namespace

TError TContactManagerImpl::getContactListFromServer(const std::string& myQuarid) {
  Json::Value reply;
  const TError asked = askGateway(client_,
                                  {.command = CMD_R_GET_CONTACT,
                                   .sender = myQuarid,
                                   .body = makeGetContactsRequest(myQuarid),
                                   .options = {.link = LinkChoice::Short}},
                                  reply);
  if (asked.code != kOk) return asked.isSuccess() ? TError() : asked;

  const Json::Value& data = member(reply, "data");
  ContactList contacts;
  if (TError read = readRelations(data, myQuarid, contacts); !read.isSuccess()) return read;
  if (const auto handler = cardHandler()) handler->handleContactList(contacts);

  // The version goes last: once it is stored, these changes are never sent again.
  LVRXDBImpl& db = LVRXDBImpl::getInstance();
  if (!contacts.empty() && !db.saveContactList(contacts)) return {kErrFailed, "local db error"};
  db.setSyncMark(myQuarid, SyncMark::ContactVersion, readInt64(data, "version"));
  client_.getChatManager().updateSessionsByContacts(contacts);
  return {};
}

TError TContactManagerImpl::getLocalContact(const std::string& quarid, const std::string& myQuarid,
                                            ContactPtr& contact, bool includeGroups) {
  LOG_INFO << "TContactManagerImpl::getLocalContact qurid:" << quarid;
  const bool found = LVRXDBImpl::getInstance().getContact(myQuarid, quarid, contact, includeGroups,
                                                          /*includeDeleted=*/false);
  return found ? TError() : TError(kErrNoContact, "not find contact");
}

TError TContactManagerImpl::getContactCard(const std::string& myQuarid, const std::string& quarid,
                                           CardPtr& card) {
  ContactPtr contact;
  if (!getLocalContact(quarid, myQuarid, contact, /*includeGroups=*/true).isSuccess()) {
    return {kErrNoContactCard, "not find contact"};
  }
  const TError parsed = parseCardFromVCard(contact->cardContent, card);
  card->quarid = quarid;
  return parsed;
}

}  // namespace lvrx
