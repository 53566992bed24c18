#pragma once

#include <cstdint>
#include <string>

#include "connect/lvrxcommands.h"

namespace lvrx {

// The values of QZLVRXHeader::encryptType that protect the payload. Any other value means plain.
inline constexpr int32_t kEncryptForReceiver = 4;
inline constexpr int32_t kEncryptForSender = 5;

// The header of a gateway packet. Every text must be valid UTF-8, or the packet cannot be framed.
struct QZLVRXHeader {
  uint16_t commandSpace = 0;
  uint16_t command = 0;
  int32_t encryptType = 0;
  int32_t reserved = 2;  // Never reaches a frame.
  int64_t sendTime = 0;  // Seconds since the Unix epoch, stamped when the frame is built.
  std::string packetId;  // Names a request; its reply echoes it.
  std::string sender;
  std::string receiver;
  std::string senderPK;
  std::string receiverPK;
  std::string topic;
  std::string at;
  std::string extraData;
  std::string targetAddress;  // The gateway that carries the packet, "host:port".

  bool is(LvrxCommand which) const { return which == LvrxCommand{commandSpace, command}; }

  void setCommand(LvrxCommand which) {
    commandSpace = which.space;
    command = which.command;
  }

  friend bool operator==(const QZLVRXHeader&, const QZLVRXHeader&) = default;
};

}  // namespace lvrx
