// The account's own contact list: its sync with the gateway.

#include "chat/api/ichatmanager.h"
#include "chat/codec/gatewayrequest.h"
#include "chat/codec/requestbody.h"
#include "chat/codec/strictreader.h"
#include "chat/contact/contactstore.h"
#include "chat/contact/mailproviders.h"
#include "chat/contact/tcontactmanager.h"
#include "chat/model/itcardhandler.h"
#include "chat/model/quarid.h"
#include "chat/model/tcontact.h"
#include "common/ids.h"
#include "common/json.h"
#include "common/text.h"
#include "tlog/log.h"

namespace lvrx {
namespace {

std::string makeGetContactsRequest(const std::string& myQuarid) {
  const QuaridPtr account = db().getQuarid(myQuarid);
  Json::Value query;
  query["myQuarid"] = myQuarid;
  query["version"] = account ? account->contactVersion : 0;
  return makeQueryRequest(std::move(query));
}

ContactPtr readRelation(StrictReader& read, const Json::Value& relation,
                        const std::string& myQuarid) {
  auto contact = std::make_shared<TContact>();
  contact->myQuarid = myQuarid;
  contact->myCardid = toInt(read.text(relation, "myVcardId"));
  contact->quarid = read.text(relation, "oppositeQuarid");
  contact->cardContent = read.text(relation, "oppositeVcard");
  contact->status = read.number(relation, "status");
  contact->pubKey = read.text(relation, "publicKey");
  contact->ext = read.text(relation, "ext");
  contact->type = ContactType{read.number(relation, "contactType", toNumber(ContactType::Person))};
  if (contact->type == ContactType::Person) {
    const int listedAsEmail = read.number(relation, "isEmail");
    contact->isEmail = isMailProviderAddress(contact->quarid) ? 1 : listedAsEmail;
  }
  return contact;
}

void keepLocalEdits(TContact& contact) {
  const ContactPtr stored = findContact(contact.myQuarid, contact.quarid);
  if (!stored) return;
  contact.name = stored->name;
  contact.namePinyin = stored->namePinyin;
  contact.avatar = stored->avatar;
  contact.cardEdited = stored->cardEdited;
  contact.src = stored->src;
  if (stored->cardEdited) contact.cardContent = stored->cardContent;
}

ContactList readRelations(StrictReader& read, const Json::Value& relations,
                          const std::string& myQuarid) {
  ContactList contacts;
  for (const Json::Value& relation : relations) {
    if (!namesAccount(read.text(relation, "myQuarid"), myQuarid)) continue;
    contacts.push_back(readRelation(read, relation, myQuarid));
    keepLocalEdits(*contacts.back());
  }
  return contacts;
}

}  // namespace

TError TContactManagerImpl::getContactListFromServer(const std::string& myQuarid) {
  const StatusChanges::Mark since = statusChanges_.mark();
  Json::Value reply;
  const TError asked = askGateway(client_,
                                  {.command = CMD_R_GET_CONTACT,
                                   .sender = myQuarid,
                                   .body = makeGetContactsRequest(myQuarid),
                                   .options = {.link = LinkChoice::Short}},
                                  reply);
  if (asked.code != kOk) return asked.isSuccess() ? TError() : asked;

  const Json::Value& data = member(reply, "data");
  const Json::Value& relations = member(data, "relations");
  if (!relations.isArray()) {
    LOG_ERROR << "TContactManagerImpl::getContactListFromServer format error";
    return {kErrJson, "relation list json format error"};
  }
  StrictReader read;
  const int64_t version = read.number64(data, "version");
  const ContactList contacts = readRelations(read, relations, myQuarid);
  if (!read.ok()) return read.error();
  if (const auto handler = cardHandler()) handler->handleContactList(contacts);

  bool saved = false;
  statusChanges_.writeListed(since, [&](const StatusChanges::Keep& keep) {
    for (const ContactPtr& contact : contacts) {
      contact->status = keep(makeSessionId(contact->myQuarid, contact->quarid), contact->status);
    }
    saved = db().saveContactList(contacts);
    if (saved) client_.getChatManager().updateSessionsByContacts(contacts);
  });
  if (!saved) return dbResult(false);
  return saveVersion(myQuarid, version, SyncMark::ContactVersion);
}

}  // namespace lvrx
