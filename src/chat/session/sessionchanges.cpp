#include "chat/session/sessionchanges.h"

#include <algorithm>
#include <functional>
#include <vector>

#include "chat/api/iclient.h"
#include "chat/api/icontactmanager.h"
#include "chat/codec/extdata.h"
#include "chat/db/tdbimpl.h"
#include "chat/db/unreadrule.h"
#include "chat/model/tcontact.h"
#include "chat/model/tgroup.h"
#include "chat/model/tmessage.h"
#include "chat/session/sessionrow.h"
#include "chat/session/tsessionmanager.h"
#include "common/ids.h"
#include "common/json.h"
#include "common/pinyin.h"
#include "tlog/log.h"

namespace lvrx {
namespace {

// One change of a session's row. It holds the database's lock, so that what it has read of the row
// is still true when it saves. Nothing that blocks may be called meanwhile.
class RowEdit {
 public:
  explicit RowEdit(TSession& session) : session_(session), db_(databaseOf(session.sessionId)) {
    if (!db_) return;
    guard_ = db_->lock();
    row_ = db_->getSession(session.sessionId);
  }

  // The session as it is stored; the caller's record when it has no row.
  const TSession& stored() const { return row_ ? *row_ : session_; }

  template <typename T>
  void set(const char* column, T TSession::*field, const std::type_identity_t<T>& value) {
    undo_.push_back([this, field, before = session_.*field] { session_.*field = before; });
    session_.*field = value;
    if constexpr (std::is_integral_v<T>) {
      columns_[column] = std::to_string(value);
    } else {
      columns_[column] = value;
    }
  }

  void setTitle(const std::string& title) {
    set("title", &TSession::title, title);
    set("titlePinyin", &TSession::titlePinyin, textToPinyin(title));
  }

  void mergeExt(const Json::Value& object) {
    Json::Value ext = parseJsonOrNull(stored().ext);
    if (!ext.isObject()) ext = Json::objectValue;
    if (object.isObject()) {
      for (const std::string& name : object.getMemberNames()) ext[name] = object[name];
    }
    set("ext", &TSession::ext, jsonToCompactText(ext));
  }

  // False when the session has no message.
  bool takeNewestMessage() {
    const MessagePtr newest =
        db_ ? db_->getNewestMessage(session_.sessionId, /*includeNotices=*/true) : nullptr;
    if (!newest) return false;
    set("lastMsgId", &TSession::lastMsgId, newest->msgId);
    set("lastMsgTime", &TSession::lastMsgTime, newest->timestamp);
    return true;
  }

  // A failed save leaves the caller's record as it was.
  bool save() {
    return keepIf(db_ && (columns_.empty() || db_->updateSession(session_.sessionId, columns_)));
  }

  bool saveOrInsert() {
    if (row_ || !db_) return save();
    return keepIf(
        db_->saveSessionList({std::make_shared<TSession>(session_)}, /*fillLastMsg=*/false));
  }

 private:
  TSession& session_;
  TChatDb* const db_;
  std::unique_lock<sqlitedb::CSqliteDB> guard_;
  SessionPtr row_;
  std::map<std::string, std::string> columns_;
  std::vector<std::function<void()>> undo_;

  bool keepIf(bool saved) {
    if (!saved) std::for_each(undo_.rbegin(), undo_.rend(), [](const auto& step) { step(); });
    undo_.clear();
    // The counts are the rows', as the save recounted them.
    if (saved && db_) {
      db_->forEachRow({"select unreadCount, groupAtMsgCount from Session where sessionId = ?",
                       session_.sessionId},
                      [&](const sqlitedb::Row& row) {
                        session_.unreadCount = row.getInt(0);
                        // A single chat shows no mention count.
                        if (session_.chatType != ChatType::Single) {
                          session_.groupAtMsgCount = row.getInt(1);
                        }
                      });
    }
    return saved;
  }
};

void advanceLastMessage(RowEdit& edit, TSession& session, const SessionParams& params) {
  if (params.lastMsgTime > edit.stored().lastMsgTime) {
    edit.set("lastMsgTime", &TSession::lastMsgTime, params.lastMsgTime);
    if (!params.lastMsgId.empty()) edit.set("lastMsgId", &TSession::lastMsgId, params.lastMsgId);
  } else if (params.lastMsgTime > session.lastMsgTime) {
    session.lastMsgTime = edit.stored().lastMsgTime;
    session.lastMsgId = edit.stored().lastMsgId;
  }
}

ContactType contactTypeByPrefix(const std::string& address) {
  if (address.starts_with("a.") || address.starts_with("p.")) return ContactType::Application;
  return address.starts_with("f.") ? ContactType::MailGroup : ContactType::Person;
}

// What a carried frame adds to its session.
struct PeerUpdate {
  std::string name;
  std::string avatar;
  Json::Value ext;
};

PeerUpdate readPeerUpdate(IClient& client, const TSession& session, const QZLVRXHeader& carried) {
  PeerUpdate update;
  const Json::Value extraData = parseJsonOrNull(carried.extraData);
  if (hasMember(extraData, "sessionExtData")) {
    update.ext = parseJsonOrNull(readString(extraData, "sessionExtData"));
    update.name = readString(update.ext, "name");
    if (adoptAvatarHost(client, session.talkerQuarid, readString(update.ext, "avatarHost"))) {
      update.avatar = avatarUrlOf(session);
    }
  } else if (session.contactType <= ContactType::Unknown && !session.isEmail()) {
    update.ext["contactType"] = toNumber(contactTypeByPrefix(session.talkerQuarid));
  }
  return update;
}

// Writes the `bits` of the session's status as they are in `status` over the stored row, whose
// other bits may have been changed since the session was read.
bool storeStatusBits(TSession& session, int32_t bits, int32_t status) {
  // A topic's session is its row in the Topic table.
  if (isTopicSessionId(session.sessionId)) {
    if (!LVRXDBImpl::getInstance().setTopicSessionStatusBits(session.sessionId, bits, status)) {
      return false;
    }
    session.status = (session.status & ~bits) | (status & bits);
    return true;
  }
  RowEdit edit(session);
  edit.set("status", &TSession::status, (edit.stored().status & ~bits) | (status & bits));
  return edit.save();
}

}  // namespace

bool setParams(TSession& session, const SessionParams& params) {
  RowEdit edit(session);
  edit.setTitle(params.title.empty() ? session.title : params.title);
  advanceLastMessage(edit, session, params);
  if (!params.avatar.empty()) edit.set("avatar", &TSession::avatar, params.avatar);
  if (params.stickMsgId) edit.set("stickMsgId", &TSession::stickMsgId, *params.stickMsgId);

  const auto setUnlessNegative = [&](const char* column, auto field, auto value) {
    if (value >= 0) edit.set(column, field, value);
  };
  setUnlessNegative("status", &TSession::status, params.status);
  setUnlessNegative("lastSyncTime", &TSession::lastSyncTime, params.lastSyncTime);
  if (edit.save()) return true;
  LOG_ERROR << "updateSession failed";
  return false;
}

bool setPin(TSession& session, const std::string& msgId) {
  const std::string stored = msgId.empty() ? kNothingPinned : msgId;
  if (session.groupInfo) session.groupInfo->stickMsgId = stored;
  const bool groupSaved = LVRXDBImpl::getInstance().updateGroup(
      session.myQuarid, session.talkerQuarid, {{"stickMsgId", stored}});
  return setParams(session, {.stickMsgId = msgId}) && groupSaved;
}

bool saveColumns(TSession& session, const std::map<std::string, std::string>& columns) {
  if (const auto draft = columns.find("draft"); draft != columns.end())
    session.draft = draft->second;
  return TSessionManager::updateSessionRow(session.sessionId, columns);
}

TError setStatus(IClient& client, TSession& session, int32_t status, int32_t bits) {
  const ContactPtr contact = storedContactOf(session.sessionId, /*includeDeleted=*/false);
  if (!contact) {
    if (!storeStatusBits(session, bits, status)) {
      return {kErrSessionNotSaved, "session status not stored"};
    }
    return {};
  }
  session.status = status;
  contact->status =
      (contact->status & ~kStatusBitsKeptInContact) | (status & kStatusBitsKeptInContact);
  const TError updated = client.getContactManager().updateContact(contact, /*refreshCard=*/false);
  // The row keeps whether the session is archived; the contact's update wrote the old state there.
  if (updated.isSuccess()) storeStatusBits(session, bits, status);
  return updated;
}

TError setStatusFlag(IClient& client, TSession& session, int32_t bit, bool on) {
  return setStatus(client, session, withStatus(session.status, bit, on), bit);
}

TError storeStatusFlag(TSession& session, int32_t bit, bool on) {
  const std::string& id = session.sessionId;
  // Only the bit is written, over the rows as they are: another change may have been stored since
  // the session was read.
  const bool inContact = hasStatus(kStatusBitsKeptInContact, bit) &&
                         storedContactOf(id, /*includeDeleted=*/false) != nullptr;
  if ((inContact && !LVRXDBImpl::getInstance().setContactStatusBits(
                        sessionOwner(id), sessionPeer(id), bit, on ? bit : 0)) ||
      !storeStatusBits(session, bit, on ? bit : 0)) {
    return {kErrSessionNotSaved, "session status not stored"};
  }
  return {};
}

bool mergeExt(TSession& session, const Json::Value& object) {
  RowEdit edit(session);
  edit.mergeExt(object);
  return edit.save();
}

bool setEmail(TSession& session, bool isEmail) {
  if (session.chatType != ChatType::Single) return true;
  if (session.isEmail() == isEmail) return false;
  Json::Value mark;
  mark["isEmail"] = isEmail;
  mergeExt(session, mark);
  return true;
}

bool onIncomingMessage(IClient& client, TSession& session, const QZLVRXHeader* carried,
                       const TMessage& message, bool isOffline) {
  // The arrival was decided before the row was stored (chat/session/arrival.h).
  const bool unread = message.parentMsgId.empty() && unread::counts(message);
  const PeerUpdate peer = carried ? readPeerUpdate(client, session, *carried) : PeerUpdate();

  // The row that was stored has recounted the session's count.
  RowEdit edit(session);
  if (!peer.name.empty() && peer.name != edit.stored().title) edit.setTitle(peer.name);
  if (!peer.avatar.empty()) edit.set("avatar", &TSession::avatar, peer.avatar);
  if (peer.ext.isObject()) edit.mergeExt(peer.ext);
  if (!edit.takeNewestMessage() && !isOffline && session.chatType != ChatType::Single) {
    edit.set("lastMsgTime", &TSession::lastMsgTime, message.timestamp);
  }
  return edit.saveOrInsert() && unread;
}

}  // namespace lvrx
