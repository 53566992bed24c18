// The questions that the databases answer alone.
#include "chat/api/contacterrors.h"
#include "chat/codec/cardtext.h"
#include "chat/contact/contactstore.h"
#include "chat/contact/tcontactmanager.h"
#include "chat/model/tcontact.h"
#include "chat/model/tgroup.h"
#include "chat/session/tsessionmanager.h"
#include "common/ids.h"
#include "tlog/log.h"

namespace lvrx {

TError TContactManagerImpl::getLocalContact(const std::string& quarid, const std::string& myQuarid,
                                            ContactPtr& contact, bool includeGroups) {
  LOG_INFO << "TContactManagerImpl::getLocalContact qurid:" << quarid;
  if (db().getContact(myQuarid, quarid, contact, includeGroups, /*includeDeleted=*/false))
    return {};
  // A miss is routine: callers fall back on the server.
  LOG_INFO << "TContactManagerImpl::getLocalContact qurid:" << quarid << " has no local contact";
  return {kErrNoLocalContact, "not find contact"};
}

TError TContactManagerImpl::getContactCard(const std::string& myQuarid, const std::string& quarid,
                                           CardPtr& card) {
  const ContactPtr contact = findContact(myQuarid, quarid);
  if (!contact) return {kErrNoSuchContact, "not find contact"};
  const TError parsed = parseCardFromVCard(contact->cardContent, card);
  card->quarid = quarid;
  return parsed;
}

bool TContactManagerImpl::getContactList(const std::string& myQuarid, ContactList& contacts,
                                         bool includeGroups) {
  return db().getContactsBySrc(myQuarid, ContactSource::OwnList, contacts, includeGroups);
}

bool TContactManagerImpl::getContactListWithSrc2(const std::string& myQuarid,
                                                 ContactList& contacts) {
  return db().getContactsBySrc(myQuarid, ContactSource::Device, contacts, /*includeGroups=*/false);
}

bool TContactManagerImpl::getContactListByType(const std::string& myQuarid, ContactType type,
                                               ContactList& contacts) {
  return db().getContactsByType(myQuarid, type, contacts);
}

TError TContactManagerImpl::searchContacts(const std::string& myQuarid, const std::string& keyword,
                                           ContactList& contacts) {
  db().searchContacts(myQuarid, keyword, contacts);
  return {};
}

bool TContactManagerImpl::getOrgContactList(const std::string& myQuarid, ContactList& contacts) {
  return db().getContactsBySrc(myQuarid, ContactSource::OrgDirectory, contacts,
                               /*includeGroups=*/false);
}

bool TContactManagerImpl::getOrgList(const std::string& myQuarid, const std::string& srcUrl,
                                     std::vector<std::string>& orgs) {
  return db().getContactOrgs(myQuarid, srcUrl, orgs);
}

bool TContactManagerImpl::getContactListOfOrg(const std::string& myQuarid,
                                              const std::string& srcUrl, const std::string& org,
                                              ContactList& contacts) {
  return db().getOrgContacts(myQuarid, srcUrl, org, contacts);
}

std::vector<std::string> TContactManagerImpl::getSessionAvatars(const std::string& sessionId) {
  std::vector<std::string> avatars;
  if (const SessionPtr session = TSessionManager::findSession(sessionId)) {
    avatars.push_back(session->avatar);
  }
  const std::string myQuarid = sessionOwner(sessionId);
  if (const ContactPtr contact = findContact(myQuarid, sessionPeer(sessionId))) {
    avatars.push_back(contact->avatar);
    if (CardPtr card; parseCardFromVCard(contact->cardContent, card).isSuccess()) {
      avatars.push_back(card->avatar);
    }
    GroupPtr group;
    if (contact->type == ContactType::Group && db().getGroup(myQuarid, contact->quarid, group)) {
      avatars.push_back(group->avatar);
    }
  }
  std::erase(avatars, "");
  return avatars;
}

}  // namespace lvrx
