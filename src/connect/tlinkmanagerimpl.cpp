#include "connect/tlinkmanagerimpl.h"

#include "common/encoding.h"
#include "connect/connectionsession.h"
#include "connect/framereader.h"
#include "connect/linkerrors.h"
#include "connect/packetsecurity.h"
#include "connect/tlvrxutils.h"
#include "tlog/log.h"

namespace lvrx {
namespace {

// The gateway hands a message over with the sender's whole frame in base64 inside an event, so a
// frame above this would reach its receiver in a frame larger than any receiver takes.
constexpr uint64_t kMostSentFrameSize = kMostHandedOverSize / 4 * 3;
static_assert(kMostHandedOverSize < FrameReader::kMaxFrameSize);

// A topic's post or reply holds a copy for each participant, and each is handed only their own:
// the delivery bounds the copies.
bool isHandedOverWhole(const QZLVRXHeader& header) {
  return !header.is(CMD_TOPIC_NEW_TOPIC) && !header.is(CMD_TOPIC_REPLY);
}

void start(ConnectionSession& session, NetworkType network) {
  session.Init();
  session.netChanged(network);
}

TError noSession(const QZLVRXHeader& header, bool isShortLink, bool needLogin) {
  TError error(kErrNoSession, "Create session failed, targetAddress: " + header.targetAddress);
  LOG_INFO << SessionPrefix{} << error.desc << " isShortLink: " << isShortLink
           << " needLogin: " << needLogin;
  return error;
}

}  // namespace

TLinkManager& TLinkManager::getInstance() {
  static auto* const instance = new TLinkManagerImpl;
  return *instance;
}

bool TLinkManager::parsePacket(std::string_view frame, QZLVRXHeader& header, std::string& payload) {
  return lvrx::parsePacket(frame, header, payload);
}

bool TLinkManager::parseEncodedPacketHeader(std::string_view text, QZLVRXHeader& header) {
  const auto prefix =
      FramePrefix::read(base64UrlDecode(text.substr(0, base64CharsFor(FramePrefix::kSize))));
  if (!prefix) return false;
  const size_t leading = base64CharsFor(FramePrefix::kSize + prefix->headerLength);
  return lvrx::parseLeadingHeader(base64UrlDecode(text.substr(0, leading)), header);
}

void TLinkManagerImpl::netChanged(NetworkType type) {
  networkType_ = type;
  sessions_.netChanged(type);
}

void TLinkManagerImpl::setDeviceInfo(const DeviceInfo& info) {
  deviceInfo_ = info;
  setDeviceId(info.deviceId);
}

void TLinkManagerImpl::setCallback(std::shared_ptr<LvrxCallback> callback) {
  lvrxCallback_ = std::move(callback);
}

TError TLinkManagerImpl::login(const std::string& gateway, const std::string& quarid, bool force) {
  if (const auto session = obtainSession(gateway, true)) return session->login(quarid, force);
  TError error(kErrNoSession, "obtainLongConnectionSession fail, targetAddress:" + gateway);
  LOG_ERROR << SessionPrefix{} << error.desc;
  return error;
}

TError TLinkManagerImpl::logout(const std::string& gateway, const std::string& quarid, bool force) {
  const auto session = sessions_.findLongConnectionSession(gateway);
  if (!session) return {force ? kOk : kErrLink, "session not find."};
  return session->logout(quarid, force);
}

bool TLinkManagerImpl::isConnected(const std::string& gateway) {
  const auto session = sessions_.findLongConnectionSession(gateway);
  return session && session->isConnected();
}

bool TLinkManagerImpl::isLoggedIn(const std::string& gateway, const std::string& quarid) {
  const auto session = sessions_.findLongConnectionSession(gateway);
  const bool hasLogin = session && session->isLoggedIn(quarid);
  LOG_INFO << SessionPrefix{} << "[isLoggedIn] address:" << gateway << " quarid:" << quarid
           << " hasLogin:" << hasLogin;
  return hasLogin;
}

TError TLinkManagerImpl::sendMessage(QZLVRXHeader& header, std::string_view payload,
                                     bool isShortLink, bool needLogin) {
  if (isShortLink && !sessions_.findLongConnectionSession(header.targetAddress)) {
    return sendOverShortSession(header, payload, needLogin);
  }
  const auto session = obtainSession(header.targetAddress, needLogin);
  return session ? sendOver(*session, header, payload, false) : noSession(header, false, needLogin);
}

TLinkManagerImpl::SessionPtr TLinkManagerImpl::obtainSession(const std::string& gateway,
                                                             bool needLogin) {
  if (auto session = sessions_.findLongConnectionSession(gateway)) return session;
  auto session = sessions_.obtainLongConnectionSession(gateway, *this, needLogin);
  if (session) start(*session, networkType_);
  return session;
}

TError TLinkManagerImpl::sendOverShortSession(QZLVRXHeader& header, std::string_view payload,
                                              bool needLogin) {
  const NetworkType network = networkType_;
  if (network == NetworkType::None) {
    return {kErrNoNetwork, "Create short session failed, No network."};
  }
  const std::string& packetId = header.packetId;
  LOG_INFO << SessionPrefix{} << "start to look for short link session for packageid:" << packetId;
  const auto session =
      sessions_.createShortConnectionSession(header.targetAddress, packetId, needLogin, *this);
  LOG_INFO << SessionPrefix{} << "end look for short link session for packageid:" << packetId;
  if (!session) return noSession(header, true, needLogin);

  start(*session, network);
  TError result = sendOver(*session, header, payload, true);
  if (!result.isSuccess()) session->deleteSession();
  return result;
}

TError TLinkManagerImpl::sendOver(ConnectionSession& session, QZLVRXHeader& header,
                                  std::string_view payload, bool isShortLink) const {
  std::string encoded;
  if (TError error = encodePayload(header, payload, encoded); !error.isSuccess()) return error;
  TLvrxPack pack;
  const auto frame = isShortLink ? genShortLinkData : genData;
  if (TError error = frame(header, encoded, pack); !error.isSuccess()) return error;
  if (pack.data.size() > kMostSentFrameSize && isHandedOverWhole(header)) {
    TError error = tooLargeToDeliver(pack.data.size());
    LOG_ERROR << SessionPrefix{} << error.desc << " packId:" << header.packetId;
    return error;
  }

  LOG_INFO << (isShortLink ? SessionPrefix{header.packetId} : SessionPrefix{})
           << "\n[send pack detail] \npackId:" << header.packetId
           << "\ndeviceId:" << deviceInfo_.deviceId << ",appVersion:" << deviceInfo_.appVersion
           << PacketDetail{header};
  return session.send(pack, header.sender);
}

void TLinkManagerImpl::onConnected(const std::string& name) {
  if (lvrxCallback_) lvrxCallback_->onConnected(name);
}

void TLinkManagerImpl::onDisconnected(const std::string& name) {
  if (lvrxCallback_) lvrxCallback_->onDisconnected(name);
}

void TLinkManagerImpl::onLoginResp(const std::string& quarid, const std::string& name,
                                   const TError& result) {
  if (lvrxCallback_) lvrxCallback_->onLoginResp(quarid, name, result);
}

void TLinkManagerImpl::onLogoutResp(const std::string& quarid, const std::string& name,
                                    const TError& result) {
  if (lvrxCallback_) lvrxCallback_->onLogoutResp(quarid, name, result);
}

void TLinkManagerImpl::onServerError(const std::string& name, const std::string& packetId,
                                     const TError& result) {
  if (lvrxCallback_) lvrxCallback_->onServerError(name, packetId, result);
}

void TLinkManagerImpl::onRecvMessage(const QZLVRXHeader& header, std::string_view payload) {
  if (lvrxCallback_) lvrxCallback_->onRecvMessage(header, payload);
}

std::string TLinkManagerImpl::genPingData() { return lvrx::genPingData(); }

TError TLinkManagerImpl::genLoginData(const std::string& name, const std::string& quarid,
                                      TLvrxPack& pack) {
  return lvrx::genLoginData(name, quarid, deviceInfo_, pack);
}

TError TLinkManagerImpl::genLogoutData(const std::string& name, const std::string& quarid,
                                       TLvrxPack& pack) {
  return lvrx::genLogoutData(name, quarid, pack);
}

}  // namespace lvrx
