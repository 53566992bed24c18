#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "common/terror.h"
#include "connect/linktypes.h"
#include "connect/qzlvrxheader.h"

namespace lvrx {

// What the link manager reports upwards. `gateway` is "host:port" and `quarid` an own address.
// The calls come on the sessions' own threads and must return at once.
class LvrxCallback {
 public:
  virtual ~LvrxCallback() = default;

  // After every connect, of short sessions too.
  virtual void onConnected(const std::string& gateway) = 0;

  // Once for each loss of a long session's connection.
  virtual void onDisconnected(const std::string& gateway) = 0;

  // Once for each new login status of an address, automatic logins after a reconnect included.
  virtual void onLoginResp(const std::string& quarid, const std::string& gateway,
                           const TError& result) = 0;

  virtual void onLogoutResp(const std::string& quarid, const std::string& gateway,
                            const TError& result) = 0;

  virtual void onServerError(const std::string& gateway, const std::string& packetId,
                             const TError& result) = 0;

  // Every business packet, its payload as it travelled. After a disconnect each unanswered request
  // gets a reply with code 456 under a header that holds only its packet id.
  virtual void onRecvMessage(const QZLVRXHeader& header, std::string_view payload) = 0;
};

// The engine's one door to its gateway connections. Any thread may call it.
class TLinkManager {
 public:
  static TLinkManager& getInstance();

  // Reads a frame that arrived inside another packet; see lvrx::parsePacket.
  static bool parsePacket(std::string_view frame, QZLVRXHeader& header, std::string& payload);
  // Reads the header alone of a frame carried as base64url text, of which it decodes only the
  // leading part that holds the header; the text may be that part alone. See
  // lvrx::parseLeadingHeader.
  static bool parseEncodedPacketHeader(std::string_view text, QZLVRXHeader& header);

  virtual ~TLinkManager() = default;

  // Any type but None makes the long sessions connect at once and allows short sessions.
  virtual void netChanged(NetworkType type) = 0;
  virtual void foregroundChanged(bool foreground) = 0;
  virtual void reconnectAll() = 0;

  // Set these two before the first login or send.
  virtual void setDeviceInfo(const DeviceInfo& info) = 0;
  virtual void setCallback(std::shared_ptr<LvrxCallback> callback) = 0;

  // Blocks until the gateway's answer; success is code 200. The address is logged in again after
  // every reconnect. `force` asks even when the gateway has refused the address before.
  virtual TError login(const std::string& gateway, const std::string& quarid, bool force) = 0;

  // Success is code 0. With `force` no reply is awaited and the address is always dropped.
  virtual TError logout(const std::string& gateway, const std::string& quarid, bool force) = 0;

  // Encrypts, signs and writes a request; the reply comes through LvrxCallback::onRecvMessage.
  // It goes over the long session of header.targetAddress when there is one, and otherwise over a
  // new session, short or long as asked. `needLogin` says whether a new long session logs its
  // senders in. `header` is updated to what was sent.
  virtual TError sendMessage(QZLVRXHeader& header, std::string_view payload, bool isShortLink,
                             bool needLogin) = 0;

  virtual bool isConnected(const std::string& gateway) = 0;
  virtual bool isLoggedIn(const std::string& gateway, const std::string& quarid) = 0;
};

}  // namespace lvrx
