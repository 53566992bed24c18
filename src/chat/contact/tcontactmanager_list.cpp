// The account's own contact list: its sync with the gateway.

#include "chat/api/ichatmanager.h"
#include "chat/codec/gatewayrequest.h"
#include "chat/codec/membertypes.h"
#include "chat/codec/requestbody.h"
#include "chat/contact/contactstore.h"
#include "chat/contact/mailproviders.h"
#include "chat/contact/tcontactmanager.h"
#include "chat/model/itcardhandler.h"
#include "chat/model/quarid.h"
#include "chat/model/tcontact.h"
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
  const ContactPtr stored = findContact(contact.myQuarid, contact.quarid);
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
    if (!namesAccount(readString(relation, "myQuarid"), myQuarid)) continue;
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

  if (!db().saveContactList(contacts)) return dbResult(false);
  client_.getChatManager().updateSessionsByContacts(contacts);
  return saveVersion(myQuarid, readInt64(data, "version"), SyncMark::ContactVersion);
}

}  // namespace lvrx
