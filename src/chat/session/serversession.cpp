#include "chat/session/serversession.h"

#include "chat/api/iclient.h"
#include "chat/codec/extdata.h"
#include "chat/codec/receivedmessage.h"
#include "chat/session/sessionrow.h"
#include "chat/session/tsessionmanager.h"
#include "common/json.h"
#include "common/pinyin.h"

namespace lvrx {
namespace {

void readTitleAndAvatar(IClient& client, TSession& session, const Json::Value& item) {
  const std::string extData = readString(item, "sessionExtData");
  if (extData.empty()) {
    session.title = readString(item, "title", session.title);
  } else {
    std::string name = session.title;
    std::string avatarHost;
    parseNameAndAvatarHost(extData, name, avatarHost);
    if (session.chatType == ChatType::Single) session.title = name;
    if (adoptAvatarHost(client, session.talkerQuarid, avatarHost)) {
      session.avatar = avatarUrlOf(session);
    }
  }
  if (!session.title.empty()) session.titlePinyin = textToPinyin(session.title);
}

}  // namespace

TError parseServerSession(IClient& client, TSession& session, const Json::Value& item,
                          MessagePtr& lastMessage) {
  const ArchiveStatus archive{readInt(item, "archiveStatus")};
  if (archive == ArchiveStatus::Removed) {
    TSessionManager::removeSession(session.sessionId);
    return {};
  }
  if (archive == ArchiveStatus::Active || archive == ArchiveStatus::Archived) {
    session.status =
        withStatus(session.status, kStatusArchived, archive == ArchiveStatus::Archived);
  }
  readTitleAndAvatar(client, session, item);

  const Json::Value& last = member(item, "lastMsg");
  if (!last.isObject()) return {};
  // The merge reads no more of a stored last message than its frame's header.
  return parseMessage(client, session.myQuarid, session.talkerQuarid, last, lastMessage,
                      session.chatType, readString(item, "sharedKey"), FromStoredFrame::HeaderOnly);
}

TError parseServerMessage(const TSession& session, const Json::Value& item, MessagePtr& message,
                          ChatType chatType) {
  return parseMessageOutline(session.sessionId, item, message, chatType);
}

bool fillTitleAndAvatar(TSession& session, const MessagePtr& message) {
  if (message && message->chatType == ChatType::Single && message->from != session.myQuarid &&
      !message->nickName.empty()) {
    session.title = message->nickName;
  }
  if (session.isEmail()) return false;

  if (session.title.empty() && session.chatType == ChatType::Single) {
    const ContactPtr contact = storedContactOf(session.sessionId, /*includeDeleted=*/false);
    if (contact) showContact(session, *contact);
  }
  if (!session.avatar.empty()) return false;
  if (addressDomain(session.talkerQuarid) != addressDomain(session.myQuarid)) return true;
  session.avatar = avatarUrlOf(session);
  return false;
}

}  // namespace lvrx
