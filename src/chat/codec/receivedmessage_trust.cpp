/*
 * Judges whether a message's claimed author may speak in its session, finds the key that a group
 * shares, and decrypts text with such a key. The functions keep no state here and do not call each
 * other. A key lookup asks the local store first and turns to the server when that fails or holds
 * just an invitation.
 */
#include "chat/api/iclient.h"
#include "chat/api/igroupmanager.h"
#include "chat/codec/groupkind.h"
#include "chat/codec/receivedmessage.h"
#include "common/encoding.h"
#include "common/ids.h"
#include "common/text.h"
#include "tlog/log.h"
#include "vkm/vkmsdk.h"

namespace lvrx {

bool isGenuineSender(const std::string& sessionId, const std::string& author,
                     const std::string& frameSender, const std::string& reportedSender) {
  const auto sentBy = [&](const std::string& address) {
    // An empty address matches nobody, or a session without a peer would accept a message whose
    // reported sender is empty too.
    return !address.empty() &&
           (equalsIgnoreCase(frameSender, address) || equalsIgnoreCase(reportedSender, address));
  };
  const std::string own = sessionOwner(sessionId);
  const std::string peer = sessionPeer(sessionId);
  if (sentBy(own)) return true;
  if (!sentBy(peer)) return false;
  if (peer.starts_with("d.")) return true;
  // With the peer "f.x" every author but the own address passes; with a plain peer "bob" only
  // "bob" does, in upper or lower case.
  return peer.starts_with("f.") ? !equalsIgnoreCase(author, own) : equalsIgnoreCase(author, peer);
}

TError getGroupSharedKey(IClient& client, const std::string& sessionId, ChatType chatType,
                         std::string& key) {
  IGroupManager& groups = client.getGroupManager();
  TGroupInfo info;
  TError result = groups.getGroupInfoFromLocal(sessionId, info.group);
  if (!result.isSuccess()) {
    result = groups.getGroupInfoFromServer({.sessionId = sessionId, .chatType = chatType}, info);
  } else if (info.group->sharedKey.empty() && info.group->creatorQuarid == kUnknownCreator) {
    // A message can overtake the refresh after joining, and another device never makes one. The
    // members stay out of it: whoever is refused their list forgets the group and its invitation.
    groups.getGroupInfoFromServer({sessionId, info.group->chatType, GroupRefresh::InfoOnly}, info);
  }
  // The refresh's result is dropped, so a failed one still returns success with whatever key
  // `info` holds. When the lookup itself fails, `key` keeps its old value.
  if (result.isSuccess() && info.group) key = info.group->sharedKey;
  return result;
}

std::string group_aes_decrypt(const std::string& key, const std::string& data) {
  LOG_INFO << "decrypt data size:" << data.size();
  std::string plain;
  const int code =
      vkm::vkmAesDecrypt(vkm::kSymmetricAes, base64UrlDecode(key), data, plain, /*asText=*/true);
  return code == kOk ? plain : "";
}

}  // namespace lvrx
