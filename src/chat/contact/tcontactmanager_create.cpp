#include "chat/api/ichatmanager.h"
#include "chat/codec/contactbodies.h"
#include "chat/codec/contacthelpers.h"
#include "chat/codec/gatewayrequest.h"
#include "chat/codec/requestheader.h"
#include "chat/codec/strictreader.h"
#include "chat/contact/contactreply.h"
#include "chat/contact/contactstore.h"
#include "chat/contact/tcontactmanager.h"
#include "chat/model/tcontact.h"
#include "common/ids.h"
#include "common/pinyin.h"
#include "http/logmask.h"
#include "tlog/log.h"

namespace lvrx {
namespace {

constexpr int kRelationExists = 401;

struct CreateReply {
  bool existed = false;
  int64_t version = 0;  // Only of a new relation.
};

TError readCreateReply(const std::string& text, CreateReply& created) {
  Json::Value reply;
  if (TError parsed = parseJson(text, reply); !parsed.isSuccess()) {
    LOG_ERROR << "error response:" << krel::loggableReply(text);
    return parsed;
  }
  StrictReader read;
  const int code = read.child(reply, "code").isNull() ? kErrBadReply : read.number(reply, "code");
  if (isDone(code)) created.version = read.number64(read.child(reply, "data"), "version");
  if (!read.ok()) return read.error();
  created.existed = code == kRelationExists;
  return isDone(code) || created.existed ? TError() : TError(code, kServerError);
}

TError createRelation(IClient& client, const TContact& contact, CreateReply& created) {
  std::string target;
  TError result = checkTargetLink(client, contact.myQuarid, target);
  if (!result.isSuccess()) return result;

  QZLVRXHeader header = makeRequestHeader(CMD_R_CREATE_CONTACT, contact.myQuarid, {}, target);
  std::string reply;
  result = sendAndWait(client, header, makeCreateContactRequest(contact), reply);
  return result.isSuccess() ? readCreateReply(reply, created) : result;
}

TError storeOnDevice(const ContactPtr& contact) {
  return dbResult(!contact->quarid.empty() && db().saveContactList({contact}));
}

}  // namespace

TError TContactManagerImpl::createContact(const ContactPtr& contact, bool addNotice) {
  bool madeAnew = false;
  return createContact(contact, addNotice, madeAnew);
}

TError TContactManagerImpl::createContact(const ContactPtr& contact, bool addNotice,
                                          bool& madeAnew) {
  madeAnew = false;
  LOG_INFO << "TContactManagerImpl::createContact quarid:" << contact->quarid;
  if (contact->cardContent.empty()) makeContactVCard(contact);
  if (contact->src == ContactSource::Device || contact->type == ContactType::MailGroup) {
    return storeOnDevice(contact);
  }
  const bool inOwnOrg = isInOwnOrg(*contact);
  if (inOwnOrg && contact->type == ContactType::Person) {
    contact->src = ContactSource::OrgDirectory;
    return storeOnDevice(contact);
  }

  CreateReply reply;
  if (TError sent = createRelation(client_, *contact, reply); !sent.isSuccess()) return sent;

  const auto created = std::make_shared<TContact>(*contact);
  created->src = ContactSource::OwnList;
  if (reply.existed) return adoptExisting(created);
  madeAnew = true;
  if (TError stored = storeChange(created); !stored.isSuccess()) return stored;

  if (addNotice && hasStatus(contact->status, kStatusConfirmed) && !inOwnOrg) {
    client_.getChatManager().createAddContactNotice(
        makeSessionId(contact->myQuarid, contact->quarid), contact->type);
  }
  return saveVersion(contact->myQuarid, reply.version, SyncMark::ContactVersion);
}

// The relation exists on the server, but it may be one that this device has not synced yet, hold
// another name, or be marked deleted where the service keeps deleted relations. After a sync, what
// the create meant is sent as an update unless the relation holds it, so that every device of the
// account reads it from the server, not this one alone; the bits that the server keeps in the
// relation, such as a mute or the blacklist, stay. The list's version is not taken from the update:
// it would pass over what other devices changed since the sync.
TError TContactManagerImpl::adoptExisting(const ContactPtr& created) {
  if (TError synced = getContactListFromServer(created->myQuarid); !synced.isSuccess()) {
    LOG_ERROR << "could not sync the contacts after a create of an existing relation: " << synced;
  }
  const ContactPtr listed = findContact(created->myQuarid, created->quarid);
  if (listed) {
    if (listed->name == created->name && listed->ext == created->ext) return {};
    created->status = listed->status;
  }
  const TError updated = updateRelation(created, /*takeVersion=*/false);
  if (!updated.isSuccess()) storeChange(created);  // Kept here, and the failure reported.
  return updated;
}

bool TContactManagerImpl::isInOwnOrg(const TContact& contact) {
  return addressDomain(contact.quarid) == addressDomain(contact.myQuarid) &&
         isOrgDomain(contact.myQuarid);
}

TError TContactManagerImpl::storeChange(const ContactPtr& contact) {
  if (!contact->name.empty()) contact->namePinyin = textToPinyin(contact->name);
  if (TError stored = storeOnDevice(contact); !stored.isSuccess()) return stored;
  client_.getChatManager().updateSessionsByContacts({contact});
  listeners_.post (&IContactListener::onContactChanged)(
      makeSessionId(contact->myQuarid, contact->quarid));
  return {};
}

}  // namespace lvrx
