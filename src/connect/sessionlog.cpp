/*
 * Formats the prefix and the packet details of session log lines as stream operators, so that they
 * can be chained into a log statement.
 */
#include "connect/sessionlog.h"

namespace lvrx {

// An empty packet id prints as "ConnectionSession >> {} ".
std::ostream& operator<<(std::ostream& out, SessionPrefix prefix) {
  return out << "ConnectionSession >> {" << prefix.packetId << "} ";
}

std::ostream& operator<<(std::ostream& out, PacketDetail detail) {
  const QZLVRXHeader& header = detail.header;
  const auto [spaceName, commandName] = getLvrxCmdName(header.commandSpace, header.command);
  out << "\ntargetAddress:" << header.targetAddress;
  out << "\ncommandspace:" << spaceName << "(" << header.commandSpace << ")";
  out << "\ncommand:" << commandName << "(" << header.command << ")";
  out << "\nsender:" << header.sender << ",receiver:" << header.receiver;
  // The negation turns each key into a bool, which prints as 1 or 0 by default, so the key text
  // stays out of the log.
  out << "\nsenderPK:" << !header.senderPK.empty() << ",receiverPK:" << !header.receiverPK.empty();
  out << "\ntopic:" << header.topic << ",at:" << header.at;
  return out << "\nextraData:" << header.extraData;
}

}  // namespace lvrx
