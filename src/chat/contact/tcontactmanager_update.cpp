#include "chat/api/contacterrors.h"
#include "chat/api/ichatmanager.h"
#include "chat/codec/contactbodies.h"
#include "chat/codec/contactcard.h"
#include "chat/codec/contacthelpers.h"
#include "chat/codec/gatewayrequest.h"
#include "chat/codec/requestbody.h"
#include "chat/codec/strictreader.h"
#include "chat/contact/contactreply.h"
#include "chat/contact/contactstore.h"
#include "chat/contact/tcontactmanager.h"
#include "chat/model/tcontact.h"
#include "common/ids.h"
#include "tlog/log.h"

namespace lvrx {
namespace {

void keepEditedCard(const TContact& stored, TContact& changed) {
  changed.cardEdited = true;
  changed.cardContent = stored.cardContent;
  describeFromVCard(changed);
}

void renameSession(IClient& client, const TContact& contact) {
  client.getChatManager().modifySingleChatSessionExtDataAsync(
      contact.myQuarid, contact.quarid,
      {.name = contact.name, .contactType = contact.type, .isEmail = contact.isEmail >= 1});
}

// Sends nothing unless the change moves the contact into or out of the blacklist.
TError handleBlackListReq(IClient& client, const TContact& stored, const TContact& changed) {
  const bool blacklisted = hasStatus(changed.status, kStatusBlacklisted);
  if (blacklisted == hasStatus(stored.status, kStatusBlacklisted)) return {};

  const LvrxCommand command = blacklisted ? CMD_S_PUT_BLACKLIST : CMD_S_RESTORE_BLACKLIST;
  LOG_INFO << "TContactManagerImpl::handleBlackListReq cmd:" << command.command
           << " from:" << changed.myQuarid << " to:" << changed.quarid;
  Json::Value body;
  body["from"] = changed.myQuarid;
  body["to"] = changed.quarid;
  const TError result = askGateway(
      client, {.command = command, .sender = changed.myQuarid, .body = makeBodyRequest(body)});
  LOG_INFO << "TContactManagerImpl::handleBlackListReq result resp:" << result;
  return result;
}

}  // namespace

TError TContactManagerImpl::updateContact(const ContactPtr& contact, bool refreshCard) {
  LOG_INFO << "TContactManagerImpl::updateContact quarid:" << contact->quarid;
  if (contact->type == ContactType::Unknown || contact->type == ContactType::Person) {
    contact->status = withStatus(contact->status, kStatusDeleted, false);
  }
  const ContactPtr stored = findContact(contact->myQuarid, contact->quarid);
  if (!stored) {
    LOG_ERROR << "TContactManagerImpl::updateContact database can not find contact";
    return {kErrNoSuchContact, "can not find contact"};
  }

  const auto changed = std::make_shared<TContact>(*contact);
  if (changed->cardContent.empty()) makeContactVCard(changed);
  keepDirectoryFields(*stored, *changed);
  if (refreshCard) {
    changed->cardEdited = true;
    if (changed->name != stored->name) renameSession(client_, *changed);
  } else if (stored->cardEdited) {
    keepEditedCard(*stored, *changed);
  }
  if (isInOwnOrg(*changed)) changed->src = ContactSource::OrgDirectory;

  if (TError moved = handleBlackListReq(client_, *stored, *changed); !moved.isSuccess()) {
    LOG_ERROR << "TContactManagerImpl::updateContact blacklist request failed";
    return moved;
  }
  if (changed->type != ContactType::MailGroup) return updateRelation(changed);

  const bool written = db().replaceContactList({changed});
  if (written) client_.getChatManager().updateSessionsByContacts({changed});
  return dbResult(written);
}

TError TContactManagerImpl::updateRelation(const ContactPtr& contact, bool takeVersion) {
  Json::Value reply;
  const TError answered = askGateway(client_,
                                     {.command = CMD_R_UPDATE_CONTACT,
                                      .sender = contact->myQuarid,
                                      .body = makeUpdateContactRequest(*contact),
                                      .options = {.link = LinkChoice::Short}},
                                     reply);
  if (!answered.isSuccess()) return answered;
  if (!isDone(answered.code)) return {answered.code, kServerError};

  StrictReader read;
  contact->status = read.number(reply, "status", contact->status);
  const int64_t version = read.number64(read.child(reply, "data"), "version");
  if (!read.ok()) return read.error();

  if (hasStatus(contact->status, kStatusDeleted)) {
    if (!removeContact(contact->myQuarid, contact->quarid)) return dbResult(false);
  } else {
    // The server has the change now, so a list asked for before keeps it even if it cannot be
    // stored here: that list's write then stores it.
    statusChanges_.note(makeSessionId(contact->myQuarid, contact->quarid), kStatusBitsKeptInContact,
                        contact->status);
    if (TError stored = storeChange(contact); !stored.isSuccess()) return stored;
  }
  return takeVersion ? saveVersion(contact->myQuarid, version, SyncMark::ContactVersion) : TError();
}

TError TContactManagerImpl::updateContactKeepCard(const ContactPtr& contact) {
  return updateContact(contact, /*refreshCard=*/false);
}

TError TContactManagerImpl::forceUpdateContactCard(const std::string& myQuarid,
                                                   const std::string& quarid,
                                                   const std::string& vcardText) {
  const ContactPtr contact = findContact(myQuarid, quarid);
  if (!contact) return {kErrNoSuchContact, "not find contact"};
  contact->cardContent = vcardText;
  const std::string org = contact->org;  // Keeps a colleague in the directory's department.
  describeFromVCard(*contact);
  contact->org = org;
  return updateContact(contact, /*refreshCard=*/true);
}

}  // namespace lvrx
