#include "connect/tlvrxutils.h"

#include <google/protobuf/stubs/logging.h>

#include "common/clock.h"
#include "common/ids.h"
#include "connect/linkerrors.h"
#include "connect/lvrxheader.pb.h"
#include "connect/packetsecurity.h"
#include "tlog/log.h"

namespace lvrx {
namespace {

namespace wire = com::quelby::quarid::gateway;

// Without a handler, protobuf reports every text that is not UTF-8 on standard error.
[[maybe_unused]] const auto kReplacedLogHandler = google::protobuf::SetLogHandler(
    [](google::protobuf::LogLevel, const char*, int, const std::string& message) {
      LOG_WARNING << "protobuf: " << message;
    });

// Never destroyed: sessions go on building frames while the process exits.
std::string& deviceId() {
  static auto* const id = new std::string;
  return *id;
}

template <typename Message>
bool parse(std::string_view bytes, Message& message) {
  return message.ParseFromArray(bytes.data(), static_cast<int>(bytes.size()));
}

template <typename Message>
std::optional<int> parseCode(std::string_view payload) {
  Message message;
  if (!parse(payload, message)) return std::nullopt;
  return message.code();
}

wire::LVRXHeader toWire(const QZLVRXHeader& header) {
  wire::LVRXHeader message;
  message.set_encrypttype(header.encryptType);
  message.set_sendtime(static_cast<uint64_t>(header.sendTime));
  message.set_packetid(header.packetId);
  message.set_sender(header.sender);
  message.set_senderpk(header.senderPK);
  message.set_receiver(header.receiver);
  message.set_receiverpk(header.receiverPK);
  message.set_at(header.at);
  message.set_topic(header.topic);
  message.set_extradata(header.extraData);
  message.set_targetaddress(header.targetAddress);
  return message;
}

QZLVRXHeader fromWire(const FramePrefix& prefix, const wire::LVRXHeader& message) {
  return {.commandSpace = prefix.commandSpace,
          .command = prefix.command,
          .encryptType = message.encrypttype(),
          .sendTime = static_cast<int64_t>(message.sendtime()),
          .packetId = message.packetid(),
          .sender = message.sender(),
          .receiver = message.receiver(),
          .senderPK = message.senderpk(),
          .receiverPK = message.receiverpk(),
          .topic = message.topic(),
          .at = message.at(),
          .extraData = message.extradata(),
          .targetAddress = message.targetaddress()};
}

TError buildFrame(QZLVRXHeader& header, const std::string& device, std::string_view payload,
                  TLvrxPack& pack) {
  header.sendTime = nowSeconds();
  wire::LVRXHeader message = toWire(header);
  message.set_deviceid(device);
  if (TError error = packetSign(header, payload, *message.mutable_signature());
      !error.isSuccess()) {
    return error;
  }

  // Protobuf writes texts that are not UTF-8, although nobody can read the message then.
  const std::string bytes = message.SerializeAsString();
  if (!parse(bytes, message)) return encodeFailure();

  auto frame = joinFrame({header.commandSpace, header.command}, bytes, payload);
  if (!frame) return encodeFailure();
  pack = {std::move(*frame), header.packetId};
  return {};
}

QZLVRXHeader controlHeader(LvrxCommand command, const std::string& targetAddress,
                           const std::string& quarid) {
  QZLVRXHeader header{.packetId = createGuid(), .sender = quarid, .targetAddress = targetAddress};
  header.setCommand(command);
  return header;
}

}  // namespace

void setDeviceId(std::string id) { deviceId() = std::move(id); }

TError genData(QZLVRXHeader& header, std::string_view payload, TLvrxPack& pack) {
  return buildFrame(header, deviceId() + header.targetAddress, payload, pack);
}

TError genShortLinkData(QZLVRXHeader& header, std::string_view payload, TLvrxPack& pack) {
  return buildFrame(header, header.packetId, payload, pack);
}

std::string genPingData() { return *joinFrame(CMD_C_PING, {}, {}); }

TError genLoginData(const std::string& targetAddress, const std::string& quarid,
                    const DeviceInfo& device, TLvrxPack& pack) {
  QZLVRXHeader header = controlHeader(CMD_C_LOGIN, targetAddress, quarid);
  if (!getOwnPublicKey(quarid, header.senderPK)) {
    LOG_ERROR << "Fail to get sender public key: " << quarid;
  }
  wire::LVRXLogin login;
  login.set_quarid(quarid);
  login.set_appver(device.appVersion);
  login.set_osver(device.osVersion);
  login.set_lang(device.language);
  login.set_platform(device.platform);
  return genData(header, login.SerializeAsString(), pack);
}

TError genLogoutData(const std::string& targetAddress, const std::string& quarid, TLvrxPack& pack) {
  QZLVRXHeader header = controlHeader(CMD_C_LOGOUT, targetAddress, quarid);
  return genData(header, {}, pack);
}

bool parsePacket(std::string_view bytes, QZLVRXHeader& header, std::string& payload) {
  const auto frame = splitFrame(bytes);
  if (!frame) return false;
  std::string signature;
  if (!parseHeader(*frame, header, signature)) {
    LOG_ERROR << "[Link] [Fail] to parse LVRXHeader from protobuf data stream";
    return false;
  }
  if (frame->payload.empty()) {
    payload.clear();
  } else if (!decodePayload(header, frame->payload, payload)) {
    LOG_ERROR << "[Link] Fail to decode payload";
  }
  return true;
}

bool parseLeadingHeader(std::string_view leading, QZLVRXHeader& header) {
  const auto prefix = FramePrefix::read(leading);
  if (!prefix || !prefix->isConsistent() ||
      FramePrefix::kSize + prefix->headerLength > leading.size()) {
    return false;
  }
  std::string signature;
  return parseHeader({*prefix, leading.substr(FramePrefix::kSize, prefix->headerLength), {}},
                     header, signature);
}

bool parseHeader(const Frame& frame, QZLVRXHeader& header, std::string& signature) {
  wire::LVRXHeader message;
  if (!parse(frame.header, message)) return false;
  header = fromWire(frame.prefix, message);
  signature = message.signature();
  LOG_INFO << "pbHeaderToSDKHeader pbHeader packetId:" << header.packetId
           << " receiver:" << header.receiver << "         sender:" << header.sender;
  return true;
}

std::optional<int> parseLoginResp(std::string_view payload) {
  return parseCode<wire::LVRXLoginResp>(payload);
}

std::optional<int> parseLogoutResp(std::string_view payload) {
  return parseCode<wire::LVRXLogoutResp>(payload);
}

std::optional<int> parseServerError(std::string_view payload) {
  return parseCode<wire::LVRXServerError>(payload);
}

}  // namespace lvrx
