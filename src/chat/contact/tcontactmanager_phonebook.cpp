#include "chat/contact/contactstore.h"
#include "chat/contact/tcontactmanager.h"

namespace lvrx {

TError TContactManagerImpl::addPhoneContacts(const PhoneContactList& contacts) {
  return dbResult(db().savePhoneContactList(contacts));
}

TError TContactManagerImpl::savePhoneContacts(const PhoneContactList& contacts) {
  return dbResult(contacts.empty() || db().replacePhoneContactList(contacts));
}

TError TContactManagerImpl::deletePhoneContact(const std::string& number,
                                               const std::string& quarid) {
  return dbResult(db().deletePhoneContact(number, quarid));
}

TError TContactManagerImpl::deletePhoneContactsByNumber(const std::string& number) {
  return dbResult(db().deletePhoneContactsByNumber(number));
}

TError TContactManagerImpl::deletePhoneContactsByQuarid(const std::string& quarid) {
  return dbResult(db().deletePhoneContactsByQuarid(quarid));
}

TError TContactManagerImpl::getPhoneContactsByNumber(const std::string& number,
                                                     PhoneContactList& contacts) {
  return dbResult(db().getPhoneContactsByNumber(number, contacts));
}

TError TContactManagerImpl::getPhoneContactsByQuarid(const std::string& quarid,
                                                     PhoneContactList& contacts) {
  return dbResult(db().getPhoneContactsByQuarid(quarid, contacts));
}

TError TContactManagerImpl::getPhoneContactsByQuarids(const std::vector<std::string>& quarids,
                                                      PhoneContactList& contacts) {
  return dbResult(db().getPhoneContactsByQuarids(quarids, contacts));
}

PhoneContactList TContactManagerImpl::getAllPhoneContacts() { return db().getAllPhoneContacts(); }

PhoneContactList TContactManagerImpl::getReadPhoneContacts() { return db().getReadPhoneContacts(); }

PhoneContactList TContactManagerImpl::getUnreadPhoneContacts() {
  return db().getUnreadPhoneContacts();
}

PhoneContactList TContactManagerImpl::searchPhoneContacts(const std::string& keyword) {
  PhoneContactList found;
  db().searchPhoneContacts(keyword, found);
  return found;
}

TError TContactManagerImpl::markPhoneContactsRead() {
  return dbResult(db().markPhoneContactsRead());
}

}  // namespace lvrx
