#include "chat/api/iclient.h"
#include "chat/api/icontactmanager.h"
#include "chat/api/igroupmanager.h"
#include "chat/model/quarid.h"
#include "chat/model/tcontact.h"
#include "chat/session/sessionrow.h"
#include "chat/session/tsessionmanager.h"
#include "common/clock.h"
#include "common/json.h"
#include "common/text.h"

namespace lvrx {
namespace {

// What the contacts, or else the address directory, know of a session's peer.
struct Peer {
  ContactPtr contact;
  std::optional<ContactType> type;
  bool isEmail = false;
  GroupPtr group;
};

Peer lookUpPeer(IClient& client, const std::string& sessionId) {
  const std::string address = sessionPeer(sessionId);
  Peer peer{.contact = storedContactOf(sessionId, /*includeDeleted=*/true)};
  if (peer.contact) {
    peer.type = std::max(peer.contact->type, ContactType::Person);
    peer.isEmail = peer.contact->isEmail >= 1;
  } else {
    QuaridPtr detail;
    const TError result = client.getContactManager().getQuridDetailFromServer(address, detail);
    if (detail) peer.type = detail->type;
    peer.isEmail = result.code == kErrAddressIsEmail;
  }
  if (peer.type == ContactType::Group) {
    client.getGroupManager().getGroupInfoFromLocal(sessionId, peer.group);
  }
  return peer;
}

ChatType chatTypeWith(const Peer& peer, const std::string& address, ChatType expected) {
  switch (peer.type.value_or(ContactType::Unknown)) {
    case ContactType::Person:
    case ContactType::Application:
    case ContactType::MailGroup:
      return ChatType::Single;
    case ContactType::Group:
      if (address.starts_with("d.")) return ChatType::DGroup;
      if (address.starts_with("c.")) return ChatType::CGroup;
      if (peer.group && peer.group->chatType == ChatType::NGroup) return ChatType::NGroup;
      return expected == ChatType::NGroup ? ChatType::NGroup : ChatType::Group;
    default:
      // Only a peer that is known to be a group gets a D-group's session.
      return expected == ChatType::DGroup ? ChatType::CGroup : expected;
  }
}

SessionPtr makeSessionOfType(ChatType chatType) {
  switch (chatType) {
    case ChatType::Group:
    case ChatType::CGroup: {
      auto session = std::make_shared<CGroupSession>();
      session->chatType = chatType;
      return session;
    }
    case ChatType::DGroup:
      return std::make_shared<DGroupSession>();
    case ChatType::NGroup:
      return std::make_shared<NGroupSession>();
    default:
      return std::make_shared<SingleSession>();
  }
}

void showPeer(TSession& session, const Peer& peer) {
  if (peer.group) {
    session.title = peer.group->groupName;
    session.titlePinyin = peer.group->groupNamePinyin;
    session.avatar = peer.group->groupAvatarUrl;
  }
  Json::Value ext;
  ext["isEmail"] = peer.isEmail;
  if (peer.contact) {
    showContact(session, *peer.contact);
    session.contactType = peer.contact->type;
  } else if (peer.type) {
    ext["contactType"] = toNumber(*peer.type);
    session.contactType = *peer.type;
    if (*peer.type > ContactType::Person) session.status |= kStatusConfirmed;
  }
  session.ext = styledJson(ext);
}

// Another thread may have made the session, and counted messages in it, while the directory was
// asked. Its row then stays and is the answer.
SessionPtr storeUnlessMadeMeanwhile(const SessionPtr& session) {
  TChatDb* db = databaseOf(session->sessionId);
  if (!db) return session;
  const auto guard = db->lock();
  if (SessionPtr stored = db->getSession(session->sessionId)) return stored;
  db->saveSessionList({session}, /*fillLastMsg=*/false);
  return session;
}

}  // namespace

SessionPtr TSessionManager::getSession(IClient& client, const std::string& sessionId,
                                       ChatType chatType, int32_t status, bool create) {
  if (SessionPtr stored = findSession(sessionId); stored || !create) return stored;
  const std::string own = sessionOwner(sessionId);
  const std::string address = sessionPeer(sessionId);
  if (own.empty() || !contains(address, "@")) return nullptr;

  const Peer peer = lookUpPeer(client, sessionId);
  SessionPtr session = makeSessionOfType(chatTypeWith(peer, address, chatType));
  session->sessionId = sessionId;
  session->myQuarid = own;
  session->talkerQuarid = address;
  session->lastSyncTime = nowMillis();
  session->status = status;
  showPeer(*session, peer);

  const bool isUnexpectedGroup = chatType == ChatType::Single &&
                                 session->chatType != ChatType::Single &&
                                 session->chatType != ChatType::DGroup;
  return isUnexpectedGroup ? session : storeUnlessMadeMeanwhile(session);
}

}  // namespace lvrx
