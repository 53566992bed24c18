#pragma once

#include <json/forwards.h>

#include <cstdint>
#include <string>

#include "chat/model/enums.h"
#include "chat/model/fwd.h"
#include "chat/model/statusbits.h"

namespace lvrx {

// One conversation of an own address with a person, a group or a topic, as the session list shows
// it. A record is its holder's private copy of a row: changing a field saves nothing. The
// operations that do save are in chat/session.
struct TSession {
  TSession() = default;
  TSession(const TSession&) = default;
  TSession& operator=(const TSession&) = default;
  virtual ~TSession() = default;

  // Whether the peer is a plain e-mail address. Only a `SingleSession` can be one.
  virtual bool isEmail() const { return false; }

  // The short JSON forms of search results. They are not each other's inverse.
  void fromJson(const Json::Value& object);
  void toJson(Json::Value& object) const;

  int64_t lastSyncTime = 0;  // Times are milliseconds since the Unix epoch.
  std::string lastMsgId;
  int64_t lastMsgTime = 0;
  std::string msgTableName;  // Set by the database.
  int32_t status = 0;        // See statusbits.h.
  std::string draft;
  std::string stickMsgId;  // The pinned message.
  std::string avatar;
  int32_t unreadCount = 0;
  std::string title;
  std::string titlePinyin;
  ContactType contactType = ContactType::Person;
  ContactList topicParticipants;
  GroupPtr groupInfo;           // Empty unless the peer is a stored group.
  int32_t groupAtMsgCount = 0;  // Unread messages that mention the own address.
  bool loaded = true;           // False once removed: such a record is not saved again.
  ChatType chatType = ChatType::Single;
  std::string sessionId;  // `myQuarid`, ":", `talkerQuarid`.
  std::string myQuarid;
  std::string talkerQuarid;  // The peer's or group's address, or the topic id.
  std::string ext;           // JSON object: "isEmail", "contactType" and the peer's ext data.
};

struct SingleSession final : TSession {
  bool isEmail() const override;  // The "isEmail" of `ext`.
};

struct CGroupSession final : TSession {
  CGroupSession() { chatType = ChatType::CGroup; }
};

struct DGroupSession final : TSession {
  DGroupSession() { chatType = ChatType::DGroup; }
};

struct NGroupSession final : TSession {
  NGroupSession() { chatType = ChatType::NGroup; }
};

}  // namespace lvrx
