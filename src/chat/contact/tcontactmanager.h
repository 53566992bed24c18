#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <set>

#include "chat/api/iclient.h"
#include "chat/api/icontactlistener.h"
#include "chat/api/icontactmanager.h"
#include "chat/api/postedlisteners.h"
#include "chat/contact/privatesettings.h"
#include "chat/session/statuschanges.h"
#include "common/lrucache.h"

namespace lvrx {

// The contact manager; the contracts are those of `IContactManager`. Each tcontactmanager_*.cpp
// holds one group of operations.
class TContactManagerImpl final : public IContactManager {
 public:
  // Only remembers `client`, which must outlive the manager.
  explicit TContactManagerImpl(IClient& client);

  void addListener(std::shared_ptr<IContactListener> listener) override;
  void removeListener(const std::shared_ptr<IContactListener>& listener) override;
  void setCardHandler(std::shared_ptr<ITCardHandler> handler) override;

  // Addresses.
  TError preRegisterQuarid(const std::string& quarid) override;
  TError registerQuarid(const std::string& quarid) override;
  TError activateQuarid(const std::string& quarid, const std::string& activationCode) override;
  TError checkActivationStatus(const std::string& quarid, int& status) override;
  bool isActivatedQurid(const std::string& quarid) override;
  QuaridList getMyQuridList() override;
  TError getQuridDetail(const std::string& quarid, QuaridPtr& detail) override;
  TError getQuridDetailFromServer(const std::string& quarid, QuaridPtr& detail) override;
  TError getQuaridSpace(const std::string& sessionId, int type, std::string& space) override;

  // Domains.
  TError getDomainListFromServer(DomainList& domains) override;
  TError getOrgDomainListFromServer(const std::string& quarid, DomainList& domains) override;
  TError getOrgDomainsFromLvrxDns(DomainList& domains) override;
  bool getLocalPublicDomainList(DomainList& domains) override;
  bool getLocalOrgDomainList(DomainList& domains) override;
  bool isOrgDomain(const std::string& quarid) override;
  bool isFriendlyDomain(const std::string& quarid, const std::string& other) override;

  // Stored contacts.
  TError getLocalContact(const std::string& quarid, const std::string& myQuarid,
                         ContactPtr& contact, bool includeGroups) override;
  bool getContactList(const std::string& myQuarid, ContactList& contacts,
                      bool includeGroups) override;
  bool getContactListWithSrc2(const std::string& myQuarid, ContactList& contacts) override;
  bool getContactListByType(const std::string& myQuarid, ContactType type,
                            ContactList& contacts) override;
  TError searchContacts(const std::string& myQuarid, const std::string& keyword,
                        ContactList& contacts) override;
  TError getContactCard(const std::string& myQuarid, const std::string& quarid,
                        CardPtr& card) override;
  std::vector<std::string> getSessionAvatars(const std::string& sessionId) override;

  // Changing contacts.
  TError getContactListFromServer(const std::string& myQuarid) override;
  TError createContact(const ContactPtr& contact, bool addNotice) override;
  TError createContact(const ContactPtr& contact, bool addNotice, bool& madeAnew) override;
  TError updateContact(const ContactPtr& contact, bool refreshCard) override;
  TError updateContactKeepCard(const ContactPtr& contact) override;
  TError forceUpdateContactCard(const std::string& myQuarid, const std::string& quarid,
                                const std::string& vcardText) override;
  void messageRecv(const QZLVRXHeader& header, const Json::Value& event) override;

  // The organisation's directory.
  TError getOrgContactListFromServer(const std::string& myQuarid) override;
  TError getOrgDepartmentsFromServer(const std::string& myQuarid) override;
  TError updateOrgDefaultCard(const std::string& myQuarid, CardPtr& card) override;
  TError searchWebContactListFromServer(const std::string& myQuarid, const std::string& keyword,
                                        ContactList& contacts) override;
  bool getOrgContactList(const std::string& myQuarid, ContactList& contacts) override;
  bool getOrgList(const std::string& myQuarid, const std::string& srcUrl,
                  std::vector<std::string>& orgs) override;
  bool getContactListOfOrg(const std::string& myQuarid, const std::string& srcUrl,
                           const std::string& org, ContactList& contacts) override;

  // Mail groups.
  ContactList queryMailAddrGroup(const std::vector<std::string>& myQuarids) override;
  TError syncMailGroupFromServer(const std::string& myQuarid) override;

  // The phone book.
  TError addPhoneContacts(const PhoneContactList& contacts) override;
  TError savePhoneContacts(const PhoneContactList& contacts) override;
  TError deletePhoneContact(const std::string& number, const std::string& quarid) override;
  TError deletePhoneContactsByNumber(const std::string& number) override;
  TError deletePhoneContactsByQuarid(const std::string& quarid) override;
  TError getPhoneContactsByNumber(const std::string& number, PhoneContactList& contacts) override;
  TError getPhoneContactsByQuarid(const std::string& quarid, PhoneContactList& contacts) override;
  TError getPhoneContactsByQuarids(const std::vector<std::string>& quarids,
                                   PhoneContactList& contacts) override;
  PhoneContactList getAllPhoneContacts() override;
  PhoneContactList getReadPhoneContacts() override;
  PhoneContactList getUnreadPhoneContacts() override;
  PhoneContactList searchPhoneContacts(const std::string& keyword) override;
  TError markPhoneContactsRead() override;

  // Own cards.
  TError getMyCards(const std::string& myQuarid, CardList& cards) override;
  TError getMyLocalCards(const std::string& myQuarid, CardList& cards) override;
  TError getDefaultCard(const std::string& myQuarid, CardPtr& card, bool fromCloud) override;
  TError createMyCard(const CardPtr& card, int& cardId) override;
  TError updateMyCard(const CardPtr& card) override;
  TError deleteMyCard(const std::string& myQuarid, int cardId) override;
  TError setDefaultCard(const std::string& myQuarid, int cardId) override;
  TError syncMyCardsFromCloud(const std::string& myQuarid, CardList& cards) override;

  // Private settings.
  TError uploadPrivateSetting(const std::string& myQuarid, const std::string& key,
                              const std::string& value) override;
  TError getPrivateSetting(const std::string& myQuarid, const std::string& key,
                           std::string& value) override;
  TError deletePrivateSetting(const std::string& myQuarid, const std::string& key) override;

  // Push notifications.
  TError bindPushId(const std::string& myQuarid, const std::string& pushId,
                    const std::string& appType) override;
  TError unbindPushId(const std::string& myQuarid, const std::string& pushId) override;

 private:
  static constexpr size_t kQuaridCacheSize = 100;
  static constexpr size_t kQuaridCacheSlack = 50;

  // Null when none is set.
  std::shared_ptr<ITCardHandler> cardHandler();

  std::string registrationUrl(const std::string& quarid);
  // Posts the address's public key to `path`, with `extraFields` in the form, and stores its row.
  // `operation` names the caller in the log.
  TError publishKey(const char* operation, const std::string& quarid, const char* path,
                    const std::string& extraFields);
  // Null when that router domain's registration service does not know the address.
  // Code 0 with the record that the host's service gave, or with null when it has none for the
  // address; otherwise what failed, with 5 for a time-out.
  TError fetchDetail(const std::string& host, const std::string& quarid, QuaridPtr& detail);

  // All public domains for an empty address, else the domain of that address.
  TError getDomainsFromServer(const std::string& quarid, DomainList& domains);

  // Whether the contact shares the own address's domain, and that is an organisation's.
  bool isInOwnOrg(const TContact& contact);
  // Sends the change, then stores or deletes the contact as the gateway says. Without
  // `takeVersion` the list's version stays, and the next sync brings the change back.
  TError updateRelation(const ContactPtr& contact, bool takeVersion = true);
  // Completes a create that the gateway answered "relation exists".
  TError adoptExisting(const ContactPtr& created);
  // Stores a change that the gateway has taken, and tells the sessions and the listeners.
  TError storeChange(const ContactPtr& contact);
  // Both apply an event; true when the list's version may follow it.
  bool applyChangedContact(const ContactPtr& contact, int eventType);
  bool applyDeletedContacts(const std::string& myQuarid, const std::vector<std::string>& quarids);

  // Replaces the cloud copy, so `cards` must be the address's whole set.
  TError uploadMyCardsToCloud(const std::string& myQuarid, const CardList& cards);
  bool uploadStoredCards(const std::string& myQuarid);
  // The cloud copy's default card, or a new one, which is stored when there is no cloud copy.
  CardPtr syncMyCardsOrMakeDefault(const std::string& myQuarid);

  IClient& client_;
  PostedListeners<IContactListener> listeners_;
  lru11::Cache<std::string, QuaridPtr> quaridCache_{kQuaridCacheSize, kQuaridCacheSlack};
  PrivateSettings privateSettings_;
  std::atomic<bool> mailGroupSyncStarted_ = false;
  std::mutex cloudMutex_;  // Keeps directory syncs and background fetches of the cards apart.

  std::mutex cardHandlerMutex_;
  std::shared_ptr<ITCardHandler> cardHandler_;

  // The session bits that contacts keep, as changes by this device and pushes set them, so that a
  // contact list asked for before does not undo them.
  StatusChanges statusChanges_;

  std::mutex domainMutex_;  // Guards the two members below.
  std::set<std::string> orgDomains_;
  std::map<std::string, std::string> domainReplyCache_;  // Accepted replies by URL and address.
};

}  // namespace lvrx
