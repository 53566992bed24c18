// The operations that fail or find nothing.
#include "chat/contact/tcontactmanager.h"

namespace lvrx {
namespace {

TError notImplemented() { return {kErrFailed, "not implemented"}; }

}  // namespace

TError TContactManagerImpl::getQuaridSpace(const std::string&, int, std::string&) {
  return notImplemented();
}
bool TContactManagerImpl::getContactList(const std::string&, ContactList&, bool) { return false; }
bool TContactManagerImpl::getContactListWithSrc2(const std::string&, ContactList&) { return false; }
bool TContactManagerImpl::getContactListByType(const std::string&, ContactType, ContactList&) {
  return false;
}
TError TContactManagerImpl::searchContacts(const std::string&, const std::string&, ContactList&) {
  return notImplemented();
}
std::vector<std::string> TContactManagerImpl::getSessionAvatars(const std::string&) { return {}; }
TError TContactManagerImpl::createContact(const ContactPtr&, bool) { return notImplemented(); }
TError TContactManagerImpl::updateContact(const ContactPtr&, bool) { return notImplemented(); }
TError TContactManagerImpl::updateContactKeepCard(const ContactPtr&) { return notImplemented(); }
TError TContactManagerImpl::forceUpdateContactCard(const std::string&, const std::string&,
                                                   const std::string&) {
  return notImplemented();
}
void TContactManagerImpl::messageRecv(const QZLVRXHeader&, const Json::Value&) {}
TError TContactManagerImpl::getOrgContactListFromServer(const std::string&) {
  return notImplemented();
}
TError TContactManagerImpl::getOrgDepartmentsFromServer(const std::string&) {
  return notImplemented();
}
TError TContactManagerImpl::updateOrgDefaultCard(const std::string&, CardPtr&) {
  return notImplemented();
}
TError TContactManagerImpl::searchWebContactListFromServer(const std::string&, const std::string&,
                                                           ContactList&) {
  return notImplemented();
}
bool TContactManagerImpl::getOrgContactList(const std::string&, ContactList&) { return false; }
bool TContactManagerImpl::getOrgList(const std::string&, const std::string&,
                                     std::vector<std::string>&) {
  return false;
}
bool TContactManagerImpl::getContactListOfOrg(const std::string&, const std::string&,
                                              const std::string&, ContactList&) {
  return false;
}
ContactList TContactManagerImpl::queryMailAddrGroup(const std::vector<std::string>&) { return {}; }
TError TContactManagerImpl::syncMailGroupFromServer(const std::string&) { return notImplemented(); }
TError TContactManagerImpl::addPhoneContacts(const PhoneContactList&) { return notImplemented(); }
TError TContactManagerImpl::savePhoneContacts(const PhoneContactList&) { return notImplemented(); }
TError TContactManagerImpl::deletePhoneContact(const std::string&, const std::string&) {
  return notImplemented();
}
TError TContactManagerImpl::deletePhoneContactsByNumber(const std::string&) {
  return notImplemented();
}
TError TContactManagerImpl::deletePhoneContactsByQuarid(const std::string&) {
  return notImplemented();
}
TError TContactManagerImpl::getPhoneContactsByNumber(const std::string&, PhoneContactList&) {
  return notImplemented();
}
TError TContactManagerImpl::getPhoneContactsByQuarid(const std::string&, PhoneContactList&) {
  return notImplemented();
}
TError TContactManagerImpl::getPhoneContactsByQuarids(const std::vector<std::string>&,
                                                      PhoneContactList&) {
  return notImplemented();
}
PhoneContactList TContactManagerImpl::getAllPhoneContacts() { return {}; }
PhoneContactList TContactManagerImpl::getReadPhoneContacts() { return {}; }
PhoneContactList TContactManagerImpl::getUnreadPhoneContacts() { return {}; }
PhoneContactList TContactManagerImpl::searchPhoneContacts(const std::string&) { return {}; }
TError TContactManagerImpl::markPhoneContactsRead() { return notImplemented(); }
TError TContactManagerImpl::getMyCards(const std::string&, CardList&) { return notImplemented(); }
TError TContactManagerImpl::getMyLocalCards(const std::string&, CardList&) {
  return notImplemented();
}
TError TContactManagerImpl::getDefaultCard(const std::string&, CardPtr&, bool) {
  return notImplemented();
}
TError TContactManagerImpl::createMyCard(const CardPtr&, int&) { return notImplemented(); }
TError TContactManagerImpl::updateMyCard(const CardPtr&) { return notImplemented(); }
TError TContactManagerImpl::deleteMyCard(const std::string&, int) { return notImplemented(); }
TError TContactManagerImpl::setDefaultCard(const std::string&, int) { return notImplemented(); }
TError TContactManagerImpl::syncMyCardsFromCloud(const std::string&, CardList&) {
  return notImplemented();
}
TError TContactManagerImpl::uploadPrivateSetting(const std::string&, const std::string&,
                                                 const std::string&) {
  return notImplemented();
}
TError TContactManagerImpl::getPrivateSetting(const std::string&, const std::string&,
                                              std::string&) {
  return notImplemented();
}
TError TContactManagerImpl::deletePrivateSetting(const std::string&, const std::string&) {
  return notImplemented();
}
TError TContactManagerImpl::bindPushId(const std::string&, const std::string&, const std::string&) {
  return notImplemented();
}
TError TContactManagerImpl::unbindPushId(const std::string&, const std::string&) {
  return notImplemented();
}

}  // namespace lvrx
