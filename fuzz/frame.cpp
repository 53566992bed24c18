// The bytes that arrive on a gateway connection.
#include "common/encoding.h"
#include "connect/framereader.h"
#include "connect/packetsecurity.h"
#include "connect/tlinkmanager.h"
#include "connect/tlvrxutils.h"
#include "fuzz/support/target.h"
#include "support/keystorefolder.h"

namespace lvrx::fuzz {
namespace {

constexpr char kMe[] = "me@example.com";
constexpr char kGateway[] = "gateway.example.com:8099";
constexpr size_t kSmallPiece = 5;

// Feeds the stream to a FrameReader in pieces and joins each frame again from its parts. Twelve
// bytes in pieces of 5 arrive as 5, 5 and 2. A piece size of 0 is allowed for an empty stream
// only, where the loop never starts; otherwise it would not advance.
std::vector<std::string> cutIntoFrames(std::string_view stream, size_t pieceSize) {
  std::vector<std::string> frames;
  FrameReader reader;
  for (size_t at = 0; at < stream.size() && !reader.impossibleFrameSize(); at += pieceSize) {
    reader.append(stream.substr(at, pieceSize));
    // One piece can complete several frames, so the reader is drained before the next piece.
    while (const auto frame = reader.next()) {
      const LvrxCommand command{frame->prefix.commandSpace, frame->prefix.command};
      frames.push_back(joinFrame(command, frame->header, frame->payload).value());
    }
  }
  return frames;
}

void readFrame(std::string_view bytes) {
  QZLVRXHeader header;
  std::string payload;
  if (!parsePacket(bytes, header, payload)) return;
  getLvrxCmdName(header.commandSpace, header.command);
  // The payload goes to all three parsers, whatever the command says, and their results are
  // ignored.
  for (const auto parse : {parseLoginResp, parseLogoutResp, parseServerError}) parse(payload);

  // What parsePacket() accepted must also split and have a readable header, so a failure in these
  // steps is a finding. The outcome of the signature check is not.
  const Frame frame = splitFrame(bytes).value();
  std::string signature;
  check(parseHeader(frame, header, signature));
  packetVerify(header, frame.payload, signature);
}

// A frame that a list carries as text has its header read from the leading part alone, which
// finds the header that the whole frame has wherever that is readable.
void readLeadingHeader(std::string_view bytes) {
  QZLVRXHeader leading;
  const bool read = parseLeadingHeader(bytes, leading);
  QZLVRXHeader fromText;
  check(TLinkManager::parseEncodedPacketHeader(base64UrlEncode(bytes), fromText) == read);
  check(!read || fromText == leading);
  QZLVRXHeader whole;
  std::string payload;
  // This holds in one direction only: the leading header may be readable although the whole frame
  // is rejected.
  if (parsePacket(bytes, whole, payload)) check(read && leading == whole);
}

std::string signedFrame(LvrxCommand command, int32_t encryptType, std::string_view payload) {
  QZLVRXHeader header{.encryptType = encryptType,
                      .packetId = "1",
                      .sender = kMe,
                      .receiver = kMe,
                      .targetAddress = kGateway};
  header.setCommand(command);
  std::string encoded;
  TLvrxPack pack;
  // The operands run in order: the header needs both keys before the payload is encoded and the
  // packet generated. The account is sender and receiver, so both keys are its own.
  check(getOwnPublicKey(kMe, header.senderPK) && getOwnPublicKey(kMe, header.receiverPK) &&
        encodePayload(header, payload, encoded).isSuccess() &&
        genData(header, encoded, pack).isSuccess());
  return pack.data;
}

}  // namespace

Seeds setUp() {
  static const test::KeyStoreFolder folder;
  const std::string loginReply = "\x08\xC8\x01\x12\x02ok";
  return {
      genPingData() + signedFrame(CMD_C_LOGIN, 0, loginReply) + genPingData(),
      signedFrame(CMD_C_LOGOUT, kEncryptForSender, loginReply),
      signedFrame(CMD_SYNC_ONLINE_NOTIFY, kEncryptForReceiver, R"({"eventType":0})"),
  };
}

void run(std::string_view input) {
  const std::vector<std::string> frames = cutIntoFrames(input, input.size());
  // How the stream is divided on arrival must not change the frames, so one large piece and pieces
  // of 5 bytes have to give equal lists.
  check(frames == cutIntoFrames(input, kSmallPiece));
  for (const std::string& frame : frames) readFrame(frame);
  if (frames.empty()) readFrame(input);  // A frame inside an event passes no FrameReader.
  readLeadingHeader(input);
}

}  // namespace lvrx::fuzz
