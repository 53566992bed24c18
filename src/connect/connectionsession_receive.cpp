#include "common/json.h"
#include "common/task/taskqueue.h"
#include "common/text.h"
#include "connect/connectionsession.h"
#include "connect/packetsecurity.h"
#include "platform/freememory.h"
#include "tlog/log.h"

namespace lvrx {
namespace {

constexpr char kTag[] = "[handleReceivedData] ";

struct ControlReply {
  LvrxCommand command;
  bool mayBeEncrypted;
  std::optional<int> (*parse)(std::string_view payload);
  const char* complaint;
};

constexpr ControlReply kControlReplies[] = {
    {CMD_C_LOGIN, true, parseLoginResp, "failed to parse login response"},
    {CMD_C_LOGOUT, true, parseLogoutResp, "failed to parse logout response"},
    {CMD_C_SERVER_ERROR, false, parseServerError, "failed to parse server error response."},
};

bool isRefusal(std::string_view payload) {
  // Most payloads can be ruled out without being parsed on the receive thread.
  if (!contains(payload, "403") && !contains(payload, "406")) return false;
  const int code = parseServerStatus(parseJsonOrNull(payload)).code;
  return code == kErrForbidden || code == kErrNotAcceptable;
}

}  // namespace

void ConnectionSession::handleReceivedData(const gloox::ConnectionBase*, const std::string& bytes) {
  recvBuffer_.append(bytes);
  while (!stopped_) {
    if (const auto frame = recvBuffer_.next()) {
      unansweredPings_ = 0;
      LOG_INFO << prefix() << kTag << "next packet size:" << frame->prefix.frameSize();
      runGuarded(name_, [&] { handlePacket(*frame); });
      if (frame->prefix.frameSize() >= platform::kLargeWork) platform::releaseFreeMemorySoon();
    } else if (const auto head = recvBuffer_.passOversizeFrame()) {
      // One peer's message too large for us must not keep the connection down: were it dropped,
      // the gateway would hand over the same again at once.
      unansweredPings_ = 0;
      LOG_ERROR << prefix() << kTag
                << "im channel don't support big data chunk, size:" << head->prefix.frameSize();
      runGuarded(name_, [&] { refuseOversizePacket(*head); });
    } else {
      break;
    }
  }
  if (const auto size = recvBuffer_.impossibleFrameSize()) {
    LOG_ERROR << prefix() << kTag << "im channel don't support big data chunk, size:" << *size;
    connection_.fail(gloox::ConnIoError, DisconnectOrigin::FromRecv);
  }
}

void ConnectionSession::handlePacket(const Frame& frame) {
  QZLVRXHeader header;
  std::string signature;
  if (!parseHeader(frame, header, signature)) {
    LOG_ERROR << prefix() << kTag
              << "fail to parse LVRXHeader. commandspace:" << frame.prefix.commandSpace
              << ", command:" << frame.prefix.command;
    return;
  }
  // Not on connect: a peer that accepts and closes would be retried without any delay.
  if (!std::exchange(heardFromPeer_, true)) reconnectStrategy_.reset();

  if (header.is(CMD_C_PONG)) {
    LOG_INFO << prefix() << "[pong]";
    return;
  }
  LOG_INFO << prefix() << "\n[recv pack detail] \npackId:" << header.packetId
           << PacketDetail{header};
  if (header.commandSpace != LVRX_CMD_DOMAIN_CONNECT) {
    return handleBusinessPacket(header, frame.payload);
  }
  const auto code = readControlReply(header, frame.payload, signature);
  if (code && sendedControls_.take(header.packetId)) {
    std::this_thread::sleep_for(options_.timings.controlReplyHold);
    tracker_.notify(header.packetId, std::to_string(*code));
  }
}

void ConnectionSession::handleBusinessPacket(const QZLVRXHeader& header, std::string_view payload) {
  if (options_.isShortLink && (header.packetId != options_.packetId || deleted_)) return;
  sendedPackages_.take(header.packetId);
  forbidRefusedAddress(payload);
  if (options_.isShortLink) deleteSession();
  callback_.onRecvMessage(header, payload);
  LOG_INFO << prefix() << "[taskqueue] add to task list of packageid:" << header.packetId;
}

// The request that this packet answers ends at once, rather than at its time-out.
void ConnectionSession::refuseOversizePacket(const Frame& head) {
  QZLVRXHeader header;
  std::string signature;
  if (!parseHeader(head, header, signature) || header.commandSpace == LVRX_CMD_DOMAIN_CONNECT) {
    return;
  }
  if (options_.isShortLink && (header.packetId != options_.packetId || deleted_)) return;
  if (!sendedPackages_.take(header.packetId)) return;
  if (options_.isShortLink) deleteSession();
  callback_.onRecvMessage({.packetId = header.packetId}, tooLargeReply(head.prefix.frameSize()));
}

void ConnectionSession::forbidRefusedAddress(std::string_view payload) {
  const auto token = tokens_.findNamedIn(payload);
  if (token && isRefusal(payload)) token->forbid();
}

// The code for the request that waits on this packet; empty when the packet is not a reply.
std::optional<int> ConnectionSession::readControlReply(const QZLVRXHeader& header,
                                                       std::string_view payload,
                                                       std::string_view signature) const {
  if (!packetVerify(header, payload, signature)) {
    LOG_ERROR << prefix() << kTag << "fail to verify packet";
    return kErrFailed;
  }
  for (const ControlReply& reply : kControlReplies) {
    if (!header.is(reply.command)) continue;
    std::string plain(payload);
    if (reply.mayBeEncrypted && !payload.empty() && !decodePayload(header, payload, plain)) {
      LOG_ERROR << prefix() << kTag << "fail to decode payload";
      return kErrFailed;
    }
    const auto code = reply.parse(plain);
    if (!code) LOG_INFO << prefix() << kTag << reply.complaint;
    return code.value_or(kErrFailed);
  }
  return std::nullopt;
}

}  // namespace lvrx
