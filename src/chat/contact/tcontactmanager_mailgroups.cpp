#include "business/upload/tfilenetmanager.h"
#include "chat/codec/contactbodies.h"
#include "chat/codec/gatewayrequest.h"
#include "chat/codec/requestheader.h"
#include "chat/codec/strictreader.h"
#include "chat/contact/contactstore.h"
#include "chat/contact/tcontactmanager.h"
#include "chat/model/quarid.h"
#include "chat/model/tcontact.h"
#include "common/pinyin.h"
#include "common/scopeexit.h"
#include "common/settings.h"
#include "tlog/log.h"

namespace lvrx {
namespace {

struct Entry {
  std::string quarid;
  std::string pubKey;
  ContactType type;
  std::string name;
  std::string avatar;
  std::string url;
};

struct MailGroupChanges {
  int64_t version = 0;
  bool deleteAll = false;
  std::vector<Entry> stored;
  std::vector<std::string> deleted;
};

Entry readEntry(StrictReader& read, const std::string& myQuarid, const Json::Value& item) {
  Entry entry{.quarid = read.text(item, "quarid"),
              .pubKey = read.text(item, "pubKey"),
              .type = ContactType{read.number(item, "type", toNumber(ContactType::Person))},
              .name = read.text(item, "name"),
              .avatar = read.text(item, "avartar"),
              .url = read.text(item, "url")};
  if (!hasMember(item, "avartar")) {
    entry.avatar = TFileNetManager::getInstance().resolveImageUrl(
        myQuarid, entry.quarid, /*group=*/"", /*computeNow=*/false, /*postIfMissing=*/false);
  }
  return entry;
}

MailGroupChanges readChanges(StrictReader& read, const std::string& myQuarid,
                             const Json::Value& data) {
  MailGroupChanges changes{.version = read.number64(data, "version"),
                           .deleteAll = read.flag(data, "deleteAll")};
  for (const char* list : {"add", "update"}) {
    for (const Json::Value& item : readArray(data, list)) {
      changes.stored.push_back(readEntry(read, myQuarid, item));
    }
  }
  for (const Json::Value& item : readArray(data, "delete")) {
    changes.deleted.push_back(read.text(item, "quarid"));
  }
  return changes;
}

// The fields that an entry does not carry keep their stored values.
ContactPtr contactOf(const std::string& myQuarid, const Entry& entry) {
  ContactPtr contact = findContact(myQuarid, entry.quarid);
  if (!contact) {
    contact = std::make_shared<TContact>(TContact{.quarid = entry.quarid, .myQuarid = myQuarid});
  }
  contact->src = ContactSource::MailGroup;
  contact->pubKey = entry.pubKey;
  contact->type = entry.type;
  contact->name = contact->title = entry.name;
  contact->namePinyin = textToPinyin(entry.name);
  contact->avatar = entry.avatar;
  contact->detailUrl = entry.url;
  return contact;
}

bool applyChanges(const std::string& myQuarid, const MailGroupChanges& changes) {
  if (changes.deleteAll && !db().deleteContactsBySrc(myQuarid, ContactSource::MailGroup)) {
    return false;
  }
  const ContactList deleted = markedDeleted(myQuarid, changes.deleted);
  ContactList stored;
  for (const Entry& entry : changes.stored) stored.push_back(contactOf(myQuarid, entry));
  return db().saveContactList(stored) && db().saveContactList(deleted);
}

ContactList storedMailGroups(const std::vector<std::string>& myQuarids) {
  ContactList groups;
  db().getType5Contacts(myQuarids, groups);
  return groups;
}

}  // namespace

ContactList TContactManagerImpl::queryMailAddrGroup(const std::vector<std::string>& myQuarids) {
  ContactList groups = storedMailGroups(myQuarids);
  if (mailGroupSyncStarted_.exchange(true)) return groups;

  client_.postMessageTask(trace_task([this, myQuarids] {
    const ScopeExit report([&] {
      mailGroupSyncStarted_ = false;
      listeners_.post (&IContactListener::onAddrGroupUpdated)(storedMailGroups(myQuarids));
    });
    for (const std::string& myQuarid : myQuarids) {
      const TError synced = syncMailGroupFromServer(myQuarid);
      if (!synced.isSuccess()) LOG_ERROR << "no mail groups for " << myQuarid << synced;
    }
  }));
  return groups;
}

TError TContactManagerImpl::syncMailGroupFromServer(const std::string& myQuarid) {
  const QuaridPtr account = db().getQuarid(myQuarid);
  if (!account) return {};

  const std::string target =
      client_.getQuaridServiceUrl(myQuarid, settings::kMailListService.value(), false);
  QZLVRXHeader header = makeRequestHeader(CMD_MAIL_GROUP_SYNC, myQuarid, {}, target);
  Json::Value reply;
  const TError answered =
      sendAndRead(client_, header, makeSyncMailGroupRequest(myQuarid, account->mailGroupVer), reply,
                  {.link = LinkChoice::Short});
  if (!answered.isSuccess()) return answered;

  StrictReader read;
  const MailGroupChanges changes = readChanges(read, myQuarid, read.child(reply, "data"));
  if (!read.ok()) return read.error();
  if (!db().inTransaction(myQuarid, [&] { return applyChanges(myQuarid, changes); })) {
    return dbResult(false);
  }
  if (changes.version <= account->mailGroupVer) return {};
  return saveVersion(myQuarid, changes.version, SyncMark::MailGroupVer);
}

}  // namespace lvrx
