/*
 * Builds the headers of gateway requests. Each one starts as a bare header with command,
 * encryption method, packet id and target, and then gets its two parties. Requests made from
 * addresses also look up the sender's public key, while those made from a link take command,
 * service and extra data out of its pieces.
 */
#include "chat/codec/requestheader.h"

#include "common/ids.h"
#include "common/text.h"
#include "connect/keydirectory.h"
#include "connect/packetsecurity.h"

namespace lvrx {
namespace {

// The pieces of a link between its slashes.
enum LinkPart { kServiceKey = 2, kSpace, kCommand, kPath };

QZLVRXHeader makeBareHeader(LvrxCommand command, const std::string& packetId,
                            const std::string& target) {
  QZLVRXHeader header;
  header.setCommand(command);
  header.encryptType = currentEncryptMethod();
  header.packetId = packetId.empty() ? createGuid() : packetId;
  header.targetAddress = target;
  return header;
}

}  // namespace

QZLVRXHeader makeRequestHeader(LvrxCommand command, const std::string& address,
                               const std::string& packetId, const std::string& target) {
  QZLVRXHeader header = makePeerRequestHeader(command, address, address, packetId, target);
  // Sender and receiver are the same address, so one key lookup fills both fields.
  header.receiverPK = header.senderPK;
  return header;
}

QZLVRXHeader makePeerRequestHeader(LvrxCommand command, const std::string& sender,
                                   const std::string& receiver, const std::string& packetId,
                                   const std::string& target) {
  QZLVRXHeader header = makeBareHeader(command, packetId, target);
  header.sender = trimString(sender);
  header.receiver = trimString(receiver);
  // Uses the trimmed address, so the trimming has to come first.
  getOwnPublicKey(header.sender, header.senderPK);
  return header;
}

bool makeHeaderFromLink(IRequestHost& host, const std::string& address, const std::string& link,
                        QZLVRXHeader& header) {
  const std::vector<std::string> parts = splitString(link, '/');
  if (parts.size() <= kCommand) return false;

  const LvrxCommand command{static_cast<uint16_t>(toInt(parts[kSpace])),
                            static_cast<uint16_t>(toInt(parts[kCommand]))};
  const std::string target = host.getQuaridServiceUrl(address, parts[kServiceKey], false);
  header = makeBareHeader(command, {}, target);
  // Both parties are the own address, as in makeRequestHeader, but the key fields are not filled
  // here.
  header.sender = header.receiver = address;
  if (parts.size() > kPath) header.extraData = substringAfter(parts[kPath], "?", false);
  return true;
}

}  // namespace lvrx
