#include "adapterbiz/contactmanager/ccontactmanagercommandbiz.h"
#include "adapterbiz/engine.h"
#include "adapterbiz/json/contactjson.h"
#include "adapterbiz/json/listjson.h"
#include "adapterbiz/json/recordreaders.h"
#include "adapterbiz/json/resultjson.h"
#include "chat/api/contacterrors.h"
#include "chat/api/icontactmanager.h"
#include "chat/model/quarid.h"
#include "chat/model/tcardparser.h"
#include "chat/model/tcontact.h"
#include "tlog/log.h"

namespace lvrx {
namespace {

// Bare: only the list, or null. A contact's cards are what the peer published, so the list is cut
// like a page.
std::string contactListAnswer(const ContactList& contacts) {
  StyledListAnswer answer(Json::Value(), "contactList");
  for (const ContactPtr& contact : contacts) {
    if (!answer.add(contactToJsonValue(*contact))) break;
  }
  return std::move(answer).finish();
}

// The contact goes without a key when the lookup fails.
void completePublicKey(TContact& contact) {
  if (!contact.pubKey.empty()) return;
  QuaridPtr detail;
  if (!contactManager().getQuridDetailFromServer(contact.quarid, detail).isSuccess()) return;
  contact.pubKey = detail->pubKey;
  contact.type = detail->type;
}

// The contact "quarid" of the account "myQuarid".
TError findContact(const Request& request, ContactPtr& contact) {
  return contactManager().getLocalContact(request.quarid(), request.account("myQuarid"), contact,
                                          /*includeGroups=*/true);
}

Answer getContactList(const Request& request) {
  ContactList contacts;
  contactManager().getContactList(request.account(), contacts, /*includeGroups=*/false);
  return contactListAnswer(contacts);
}

Answer getContactListFromServer(const Request& request) {
  return contactManager().getContactListFromServer(request.account());
}

Answer queryContacts(const Request& request) {
  const ContactType type{request.getIntParam("type", -1)};
  ContactList contacts;
  contactManager().getContactListByType(request.account(), type, contacts);
  return contactListAnswer(contacts);
}

Answer isInContact(const Request& request) {
  ContactPtr contact;
  const TError result = findContact(request, contact);
  Json::Value answer = errorToJsonValue(result, {{"isInContact", result.code == kOk ? 1 : 0}});
  if (contact) answer["contact"] = contactToJsonValue(*contact);
  return answer;
}

Answer createContact(const Request& request) {
  const ContactPtr contact = jsonToContact(request.text());
  completePublicKey(*contact);
  return contactManager().createContact(contact, /*addNotice=*/true);
}

Answer updateContact(const Request& request) {
  int updateFromContent = 0;
  const ContactPtr contact = jsonToContact(request.text(), &updateFromContent);
  if (updateFromContent == 1) TCardParserImpl().handleContactList({contact});
  completePublicKey(*contact);
  return contactManager().updateContact(contact, /*refreshCard=*/true);
}

Answer updateContactStatus(const Request& request) {
  ContactPtr contact;
  if (!findContact(request, contact).isSuccess()) {
    LOG_INFO << "CContactManagerCommandBiz::updateContact database can not find contact";
    return TError(kErrNoSuchContact, "can not find contact");
  }
  contact->status = request.getIntParam("status");
  return contactManager().updateContactKeepCard(contact);
}

Answer forceUpdateContactCard(const Request& request) {
  return contactManager().forceUpdateContactCard(request.account("myQuarid"),
                                                 request.getStringParam("toQuarid"),
                                                 request.getStringParam("cardContent"));
}

// The organisation's directory, department by department.
Answer getSourceContactList(const Request& request) {
  std::vector<std::string> orgs;
  contactManager().getOrgList(request.account(), /*srcUrl=*/{}, orgs);
  ContactList contacts;
  for (const std::string& org : orgs) {
    contactManager().getContactListOfOrg(request.account(), /*srcUrl=*/{}, org, contacts);
  }
  for (const ContactPtr& contact : contacts) {
    LOG_INFO << "[contacttrace] GetSourceContactList return contact:" << contact->myQuarid << ":"
             << contact->quarid << "status:" << contact->status;
  }
  if (contacts.empty()) return std::string("null");
  return contactListAnswer(contacts);
}

Answer getSourceContactListFromServer(const Request& request) {
  return contactManager().getOrgContactListFromServer(request.account());
}

Answer getMailAddrGroup(const Request& request) {
  const ContactList groups =
      contactManager().queryMailAddrGroup(request.getStringArrayParam("quarids"));
  LOG_INFO << "IClient::get().getContactManager().getMailAddrGroup return " << groups.size()
           << "contacts.";
  return contactListAnswer(groups);
}

}  // namespace

CommandTable CContactManagerCommandBiz::contactCommands() {
  return {
      {Command::getContactList, getContactList},
      {Command::getContactListFromServer, getContactListFromServer},
      {Command::queryContacts, queryContacts},
      {Command::isInContact, isInContact},
      {Command::createContact, createContact},
      {Command::updateContact, updateContact},
      {Command::updateContactStatus, updateContactStatus},
      {Command::forceUpdateContactCard, forceUpdateContactCard},
      {Command::getSourceContactList, getSourceContactList},
      {Command::getSourceContactListFromServer, getSourceContactListFromServer},
      {Command::getMailAddrGroup, getMailAddrGroup},
  };
}

}  // namespace lvrx
