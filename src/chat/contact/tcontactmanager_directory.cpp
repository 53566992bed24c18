/*
 * Syncs the organisation's card and its member directory to the device. The card comes first,
 * because each member is filed under its address and id. The directory's changes are then read
 * completely, passed to the card handler if there is one, and written in one transaction; the
 * version follows only after that. The whole run holds cloudMutex_, which the posted card sync
 * takes too.
 */
#include "chat/codec/strictreader.h"
#include "chat/contact/contactreply.h"
#include "chat/contact/contactstore.h"
#include "chat/contact/orgservice.h"
#include "chat/contact/tcontactmanager.h"
#include "chat/model/itcardhandler.h"
#include "chat/model/tcontact.h"
#include "tlog/log.h"

namespace lvrx {
namespace {

struct DirectoryChanges {
  int64_t version = 0;
  // Set when the service wants the stored directory dropped before these changes are applied.
  bool clearOld = false;
  std::vector<std::string> deleted;
  ContactList members;  // The added ones, then the updated ones.
  // Marks where the added members end: with 2 added and 3 updated, indexes 0 and 1 are additions
  // and 2 to 4 updates. trace relies on this order.
  size_t added = 0;
};

ContactPtr readMember(StrictReader& read, const Json::Value& entry, const TCard& ownCard) {
  auto member = std::make_shared<TContact>();
  member->quarid = read.text(entry, "quarid");
  member->cardContent = read.text(entry, "vCard");
  member->pubKey = read.text(entry, "pubKey");
  member->userOrder = read.number(entry, "userOrder");
  member->myQuarid = ownCard.quarid;
  member->myCardid = ownCard.cardId;
  member->src = ContactSource::OrgDirectory;
  return member;
}

TError readChanges(const Json::Value& reply, const TCard& ownCard, DirectoryChanges& changes) {
  StrictReader read;
  const Json::Value& data = read.child(reply, "data");
  const Json::Value& lists = read.child(data, "cipherContacts");
  changes.version = read.number64(data, "version");
  changes.clearOld = read.flag(data, "clearOldVer");
  for (const char* list : {"delete", "add", "update"}) {
    // Passes a list that is an array, and also passes over the rest once the reader has failed,
    // since that error is returned at the end. Only a readable value of the wrong kind is reported
    // here.
    if (read.child(lists, list).isArray() || !read.ok()) continue;
    LOG_ERROR << "TContactManagerImpl::getOrgContactListFromServer " << list
              << "Contacts format error";
    return badListError();
  }
  changes.deleted = read.texts(member(lists, "delete"));
  changes.added = readArray(lists, "add").size();
  for (const char* list : {"add", "update"}) {
    for (const Json::Value& entry : readArray(lists, list)) {
      changes.members.push_back(readMember(read, entry, ownCard));
    }
  }
  // The reader collects errors from all entries, so one bad member rejects the whole set before
  // the database is touched.
  return read.error();
}

// What the user has done to a member outlasts the directory's update of it.
void keepUserChanges(const ContactPtr& member, ITCardHandler* handler) {
  const ContactPtr stored = findContact(member->myQuarid, member->quarid);
  // A member not stored yet has nothing to keep and stays as the directory sent it.
  if (!stored) return;
  member->status = stored->status;
  if (!stored->cardEdited) return;
  member->cardEdited = true;
  member->cardContent = stored->cardContent;
  // The handler has already seen this member with the directory's card. Since the user's card has
  // replaced that, it is handled again before the save.
  if (handler) handler->handleContactList({member});
}

bool applyChanges(const std::string& myQuarid, const DirectoryChanges& changes,
                  ITCardHandler* handler) {
  if (changes.clearOld && !db().deleteContactsBySrc(myQuarid, ContactSource::OrgDirectory)) {
    return false;
  }
  // Removed members are written back as rows marked deleted.
  if (!db().replaceContactList(markedDeleted(myQuarid, changes.deleted))) return false;
  // This must come before the save, which would overwrite the stored status and edited card that
  // it reads.
  for (const ContactPtr& member : changes.members) keepUserChanges(member, handler);
  return db().saveContactList(changes.members);
}

void trace(const std::string& myQuarid, const DirectoryChanges& changes) {
  for (const std::string& quarid : changes.deleted) {
    LOG_INFO << "[contacttrace] delete contact:" << myQuarid << ":" << quarid;
  }
  for (size_t index = 0; const ContactPtr& member : changes.members) {
    LOG_INFO << "[contacttrace] " << (index++ < changes.added ? "add" : "update")
             << " contact:" << myQuarid << ":" << member->quarid << "status:" << member->status
             << " source:" << toNumber(member->src);
  }
}

}  // namespace

TError TContactManagerImpl::updateOrgDefaultCard(const std::string& myQuarid, CardPtr& card) {
  // The caller's pointer is replaced at once, so after a failed request it holds an empty card;
  // getOrgContactListFromServer then reads the stored one instead.
  card = std::make_shared<TCard>();
  std::string vcard;
  const TError result = getOrgDefaultCard(client_, myQuarid, vcard);
  if (!isDone(result.code)) return result;

  *card = {.quarid = myQuarid, .content = vcard, .isDefault = true, .isOrg = true};
  const bool written = db().inTransaction(myQuarid, [&] {
    CardPtr stored;
    if (!db().getOrgCard(myQuarid, stored)) return addCard(card);
    // The stored row's id is reused, so contacts that refer to the card by myCardid still find it
    // after the update.
    card->cardId = stored->cardId;
    return db().updateCardList({card});
  });
  if (const auto handler = cardHandler()) handler->handleCard(card);
  return written ? result : dbResult(false);
}

TError TContactManagerImpl::getOrgContactListFromServer(const std::string& myQuarid) {
  LOG_INFO << "TContactManagerImpl::getOrgContactListFromServer qurid:" << myQuarid;
  const std::lock_guard lock(cloudMutex_);
  CardPtr ownCard;
  // If the card cannot be fetched, the stored one will do. Without either there is no card id to
  // give the members, so the sync stops.
  if (!isDone(updateOrgDefaultCard(myQuarid, ownCard).code) &&
      !db().getOrgCard(myQuarid, ownCard)) {
    LOG_INFO << "TContactManagerImpl::getOrgContactListFromServer getOrgDefaultCard failed!";
    return {kErrFailed, "can not found org tcard"};
  }

  Json::Value reply;
  const TError fetched = fetchOrgChanges(client_, myQuarid, kOrgDirectory, reply);
  if (!isPlainSuccess(fetched)) return fetched;
  DirectoryChanges changes;
  if (TError read = readChanges(reply, *ownCard, changes); !read.isSuccess()) return read;

  const std::shared_ptr<ITCardHandler> handler = cardHandler();
  // The handler runs before the transaction opens. The list holds shared pointers, so what it
  // changes in a member is what gets saved.
  if (handler && !changes.members.empty()) handler->handleContactList(changes.members);
  if (!db().inTransaction(myQuarid,
                          [&] { return applyChanges(myQuarid, changes, handler.get()); })) {
    return {kErrFailed, "save org contact db failure"};
  }
  // Traced only after the transaction has succeeded, so the log does not list changes that were
  // never stored.
  trace(myQuarid, changes);
  // Saved last: had it been written before a failed transaction, the stored version would claim
  // changes that the device does not have.
  return saveVersion(myQuarid, changes.version, SyncMark::OrgVersion);
}

}  // namespace lvrx
