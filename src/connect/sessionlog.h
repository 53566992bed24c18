#pragma once

#include <ostream>
#include <string_view>

#include "connect/qzlvrxheader.h"

namespace lvrx {

// Starts every log line about a session. Only a short session has a packet id.
struct SessionPrefix {
  std::string_view packetId;
};

// A packet's route and header for the log. Of the keys it shows only whether they are there.
struct PacketDetail {
  const QZLVRXHeader& header;
};

std::ostream& operator<<(std::ostream& out, SessionPrefix prefix);
std::ostream& operator<<(std::ostream& out, PacketDetail detail);

}  // namespace lvrx
