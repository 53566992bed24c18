#include <optional>

#include "chat/api/ichatmanager.h"
#include "chat/codec/contactcard.h"
#include "chat/codec/strictreader.h"
#include "chat/contact/contactstore.h"
#include "chat/contact/tcontactmanager.h"
#include "chat/model/tcontact.h"
#include "common/ids.h"
#include "connect/lvrxevents.h"
#include "tlog/log.h"

namespace lvrx {
namespace {

ContactPtr readContact(StrictReader& read, const std::string& myQuarid, const Json::Value& event) {
  auto contact = std::make_shared<TContact>();
  contact->myQuarid = myQuarid;
  contact->quarid = read.text(event, "from");
  contact->myCardid = read.number(event, "myVcardId");
  contact->cardContent = read.text(event, "oppositeVcard");
  contact->ext = read.text(event, "remark");
  contact->status = read.number(event, "status");
  contact->isEmail = read.flag(event, "isEmail");
  contact->type = ContactType{read.number(event, "contactType")};
  describeFromVCard(*contact);
  return contact;
}

// An event carries no key, so the stored one stays.
bool replaceKeepingKey(const ContactPtr& contact) {
  return db().inTransaction(contact->myQuarid, [&] {
    if (const ContactPtr stored = findContact(contact->myQuarid, contact->quarid)) {
      contact->pubKey = stored->pubKey;
      keepDirectoryFields(*stored, *contact);
    }
    return db().saveContactList({contact});
  });
}

struct ContactEvent {
  int type = 0;
  int64_t version = 0;
  ContactPtr contact;                               // Of an addition or an update.
  std::optional<std::vector<std::string>> deleted;  // Of a deletion that has a list.
};

ContactEvent readEvent(StrictReader& read, const std::string& myQuarid, const Json::Value& json) {
  ContactEvent event{.type = read.number(json, "eventType"),
                     .version = read.number64(json, "updateTimeStp")};
  if (event.version == 0) event.version = read.number64(json, "createTimeStp");
  if (event.type == LVRX_EVENT_CONTACT_ADD_EVENT || event.type == LVRX_EVENT_CONTACT_UPDATE_EVENT) {
    event.contact = readContact(read, myQuarid, json);
  }
  const Json::Value& list = read.child(json, "deleteList");
  if (event.type == LVRX_EVENT_CONTACT_DELETE_EVENT && list.isArray()) {
    event.deleted = read.texts(list);
  }
  return event;
}

}  // namespace

void TContactManagerImpl::messageRecv(const QZLVRXHeader& header, const Json::Value& json) {
  const std::string& myQuarid = header.receiver;
  StrictReader read;
  const ContactEvent event = readEvent(read, myQuarid, json);
  const std::string named = read.text(json, "to");
  if (!read.ok() || myQuarid.empty() || !namesAccount(named, myQuarid)) {
    LOG_ERROR << "dropped a contact event for " << named << " sent to " << myQuarid << read.error();
    return;
  }

  bool applied = true;
  if (event.contact) applied = applyChangedContact(event.contact, event.type);
  if (event.deleted) applied = applyDeletedContacts(myQuarid, *event.deleted);
  if (applied && event.version != 0) saveVersion(myQuarid, event.version, SyncMark::ContactVersion);
}

bool TContactManagerImpl::applyChangedContact(const ContactPtr& contact, int eventType) {
  if (contact->quarid.empty()) {
    LOG_ERROR << "quarid is null";
    return false;
  }
  if (hasStatus(contact->status, kStatusDeleted)) {
    removeContact(contact->myQuarid, contact->quarid);
    return false;
  }
  if (isInOwnOrg(*contact)) contact->src = ContactSource::OrgDirectory;
  // What the server pushes it has, so a list asked for before keeps it, also if it cannot be
  // stored here.
  statusChanges_.note(makeSessionId(contact->myQuarid, contact->quarid), kStatusBitsKeptInContact,
                      contact->status);
  const bool stored = replaceKeepingKey(contact);
  client_.getChatManager().updateSessionsByContacts({contact});
  const bool added = eventType == LVRX_EVENT_CONTACT_ADD_EVENT;
  listeners_.post(added ? &IContactListener::onAddContact
                        : &IContactListener::onUpdateContact)(contact);
  return stored;
}

bool TContactManagerImpl::applyDeletedContacts(const std::string& myQuarid,
                                               const std::vector<std::string>& quarids) {
  bool allRemoved = true;
  std::vector<std::string> sessionIds;
  for (const std::string& quarid : quarids) {
    allRemoved &= removeContact(myQuarid, quarid);
    sessionIds.push_back(myQuarid + ":" + quarid);
  }
  listeners_.post (&IContactListener::onDeleteContacts)(std::move(sessionIds));
  return allRemoved;
}

}  // namespace lvrx
