#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "connect/lvrxcommands.h"

namespace lvrx {

// The head of a frame, big-endian on the wire. The protobuf header and the payload follow it.
struct FramePrefix {
  static constexpr size_t kSize = 12;
  static constexpr size_t kLengthFieldSize = 4;
  static constexpr uint16_t kVersion = 2;

  uint32_t length = 0;  // Of everything after this field.
  uint16_t commandSpace = 0;
  uint16_t command = 0;
  uint16_t version = kVersion;  // Not examined on receipt.
  uint16_t headerLength = 0;

  // Empty when `bytes` is shorter than a prefix.
  static std::optional<FramePrefix> read(std::string_view bytes);

  uint64_t frameSize() const { return uint64_t{length} + kLengthFieldSize; }

  // Whether the frame has room for this prefix and the header that it announces.
  bool isConsistent() const { return kSize + headerLength <= frameSize(); }
};

// The three pieces of a frame, as views into its bytes.
struct Frame {
  FramePrefix prefix;
  std::string_view header;
  std::string_view payload;
};

// Empty unless `bytes` starts with a whole, consistent frame. What follows the frame is ignored.
std::optional<Frame> splitFrame(std::string_view bytes);

// Empty when the header or the payload is too long for its length field.
std::optional<std::string> joinFrame(LvrxCommand command, std::string_view header,
                                     std::string_view payload);

}  // namespace lvrx
