#pragma once

#include <json/forwards.h>

#include <memory>
#include <string>
#include <vector>

#include "chat/model/enums.h"
#include "chat/model/fwd.h"
#include "common/terror.h"

namespace lvrx {

class IContactListener;
class ITCardHandler;
struct QZLVRXHeader;

// Addresses, contacts, the own cards and private settings. `myQuarid` is an own address and
// chooses the account. Lists are appended to. Operations run on the caller's thread, and those
// that ask a server block until it answers or the request times out.
class IContactManager {
 public:
  virtual ~IContactManager() = default;

  virtual void addListener(std::shared_ptr<IContactListener> listener) = 0;
  virtual void removeListener(const std::shared_ptr<IContactListener>& listener) = 0;
  // Replaces what fills fetched contacts and cards from their vCards; empty for nothing.
  virtual void setCardHandler(std::shared_ptr<ITCardHandler> handler) = 0;

  // --- Addresses ---

  virtual TError preRegisterQuarid(const std::string& quarid) = 0;
  // Both publish the address's public key, making its key pair first when there is none.
  virtual TError registerQuarid(const std::string& quarid) = 0;
  virtual TError activateQuarid(const std::string& quarid, const std::string& activationCode) = 0;
  virtual TError checkActivationStatus(const std::string& quarid, int& status) = 0;
  // Whether the service has a public key for the address.
  virtual bool isActivatedQurid(const std::string& quarid) = 0;

  // The own addresses of this installation.
  virtual QuaridList getMyQuridList() = 0;
  // From the cache or the account rows; code 10019 when unknown.
  virtual TError getQuridDetail(const std::string& quarid, QuaridPtr& detail) = 0;
  // Key, type and domain, from the service unless known here. Code 10004 when the address has no
  // key. Code 10005 says that it is a plain e-mail address, and never stands for a failed lookup.
  virtual TError getQuridDetailFromServer(const std::string& quarid, QuaridPtr& detail) = 0;
  // The storage figures, as JSON text, of the peer of `sessionId`.
  virtual TError getQuaridSpace(const std::string& sessionId, int type, std::string& space) = 0;

  // --- Domains ---

  virtual TError getDomainListFromServer(DomainList& domains) = 0;
  // Both remember which domains are organisations'.
  virtual TError getOrgDomainListFromServer(const std::string& quarid, DomainList& domains) = 0;
  virtual TError getOrgDomainsFromLvrxDns(DomainList& domains) = 0;
  // False when none is stored.
  virtual bool getLocalPublicDomainList(DomainList& domains) = 0;
  virtual bool getLocalOrgDomainList(DomainList& domains) = 0;
  virtual bool isOrgDomain(const std::string& quarid) = 0;
  virtual bool isFriendlyDomain(const std::string& quarid, const std::string& other) = 0;

  // --- Stored contacts. Deleted ones count as absent. ---

  // Code 10016 when there is none.
  virtual TError getLocalContact(const std::string& quarid, const std::string& myQuarid,
                                 ContactPtr& contact, bool includeGroups) = 0;
  // The own list. False when it is empty.
  virtual bool getContactList(const std::string& myQuarid, ContactList& contacts,
                              bool includeGroups) = 0;
  // The contacts kept on this device only. False when there are none.
  virtual bool getContactListWithSrc2(const std::string& myQuarid, ContactList& contacts) = 0;
  virtual bool getContactListByType(const std::string& myQuarid, ContactType type,
                                    ContactList& contacts) = 0;
  // By name, pinyin or address.
  virtual TError searchContacts(const std::string& myQuarid, const std::string& keyword,
                                ContactList& contacts) = 0;
  // The card read from the contact's stored vCard.
  virtual TError getContactCard(const std::string& myQuarid, const std::string& quarid,
                                CardPtr& card) = 0;
  // The avatar URLs worth trying for a session, the best first.
  virtual std::vector<std::string> getSessionAvatars(const std::string& sessionId) = 0;

  // --- Changing contacts, at the gateway and here. The caller's record may be changed. ---

  virtual TError getContactListFromServer(const std::string& myQuarid) = 0;
  // With `addNotice` a confirmed contact's session gets a notice that says it was added.
  virtual TError createContact(const ContactPtr& contact, bool addNotice) = 0;
  // The same; `madeAnew` says whether the server made the relation for this create, rather than
  // answering that it was there.
  virtual TError createContact(const ContactPtr& contact, bool addNotice, bool& madeAnew) = 0;
  // Also blacklists and deletes, as the status bits say.
  virtual TError updateContact(const ContactPtr& contact, bool refreshCard) = 0;
  virtual TError updateContactKeepCard(const ContactPtr& contact) = 0;
  virtual TError forceUpdateContactCard(const std::string& myQuarid, const std::string& quarid,
                                        const std::string& vcardText) = 0;
  // Applies a pushed contact event.
  virtual void messageRecv(const QZLVRXHeader& header, const Json::Value& event) = 0;

  // --- The organisation's directory. `srcUrl` names the service that delivered the entries. ---

  virtual TError getOrgContactListFromServer(const std::string& myQuarid) = 0;
  virtual TError getOrgDepartmentsFromServer(const std::string& myQuarid) = 0;
  // Fetches and stores the card that the organisation has issued for the address.
  virtual TError updateOrgDefaultCard(const std::string& myQuarid, CardPtr& card) = 0;
  virtual TError searchWebContactListFromServer(const std::string& myQuarid,
                                                const std::string& keyword,
                                                ContactList& contacts) = 0;
  // These three are false when they find nothing.
  virtual bool getOrgContactList(const std::string& myQuarid, ContactList& contacts) = 0;
  virtual bool getOrgList(const std::string& myQuarid, const std::string& srcUrl,
                          std::vector<std::string>& orgs) = 0;
  virtual bool getContactListOfOrg(const std::string& myQuarid, const std::string& srcUrl,
                                   const std::string& org, ContactList& contacts) = 0;

  // --- Mail groups ---

  // The stored ones. Starts a background sync, which ends in `onAddrGroupUpdated`, unless one is
  // running.
  virtual ContactList queryMailAddrGroup(const std::vector<std::string>& myQuarids) = 0;
  virtual TError syncMailGroupFromServer(const std::string& myQuarid) = 0;

  // --- The phone book, shared by all accounts. Finding or deleting nothing is code -1. ---

  virtual TError addPhoneContacts(const PhoneContactList& contacts) = 0;
  virtual TError savePhoneContacts(const PhoneContactList& contacts) = 0;
  virtual TError deletePhoneContact(const std::string& number, const std::string& quarid) = 0;
  virtual TError deletePhoneContactsByNumber(const std::string& number) = 0;
  virtual TError deletePhoneContactsByQuarid(const std::string& quarid) = 0;
  virtual TError getPhoneContactsByNumber(const std::string& number,
                                          PhoneContactList& contacts) = 0;
  virtual TError getPhoneContactsByQuarid(const std::string& quarid,
                                          PhoneContactList& contacts) = 0;
  virtual TError getPhoneContactsByQuarids(const std::vector<std::string>& quarids,
                                           PhoneContactList& contacts) = 0;
  virtual PhoneContactList getAllPhoneContacts() = 0;
  virtual PhoneContactList getReadPhoneContacts() = 0;
  virtual PhoneContactList getUnreadPhoneContacts() = 0;
  virtual PhoneContactList searchPhoneContacts(const std::string& keyword) = 0;
  virtual TError markPhoneContactsRead() = 0;

  // --- Own cards. Every change is copied to the cloud. ---

  // The stored cards; with none, those of the cloud copy or a new default one.
  virtual TError getMyCards(const std::string& myQuarid, CardList& cards) = 0;
  virtual TError getMyLocalCards(const std::string& myQuarid, CardList& cards) = 0;
  // Succeeds with an empty `card` when there is none.
  virtual TError getDefaultCard(const std::string& myQuarid, CardPtr& card, bool fromCloud) = 0;
  virtual TError createMyCard(const CardPtr& card, int& cardId) = 0;
  virtual TError updateMyCard(const CardPtr& card) = 0;
  // Refuses the last card.
  virtual TError deleteMyCard(const std::string& myQuarid, int cardId) = 0;
  virtual TError setDefaultCard(const std::string& myQuarid, int cardId) = 0;
  virtual TError syncMyCardsFromCloud(const std::string& myQuarid, CardList& cards) = 0;

  // --- Private settings: stored here at once and copied to the cloud in the background ---

  virtual TError uploadPrivateSetting(const std::string& myQuarid, const std::string& key,
                                      const std::string& value) = 0;
  // From the cloud copy when not stored here; code 10019 when there is no value.
  virtual TError getPrivateSetting(const std::string& myQuarid, const std::string& key,
                                   std::string& value) = 0;
  virtual TError deletePrivateSetting(const std::string& myQuarid, const std::string& key) = 0;

  // --- Push notifications ---

  virtual TError bindPushId(const std::string& myQuarid, const std::string& pushId,
                            const std::string& appType) = 0;
  virtual TError unbindPushId(const std::string& myQuarid, const std::string& pushId) = 0;
};

}  // namespace lvrx
