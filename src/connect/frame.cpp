#include "connect/frame.h"

#include <limits>

namespace lvrx {
namespace {

constexpr int kBitsPerByte = 8;

template <typename Number>
void takeBigEndian(std::string_view& bytes, Number& number) {
  number = 0;
  for (const unsigned char byte : bytes.substr(0, sizeof number)) {
    number = static_cast<Number>(number << kBitsPerByte | byte);
  }
  bytes.remove_prefix(sizeof number);
}

template <typename Number>
void appendBigEndian(std::string& bytes, Number number) {
  for (size_t left = sizeof number; left > 0; --left) {
    bytes += static_cast<char>(number >> (left - 1) * kBitsPerByte);
  }
}

}  // namespace

std::optional<FramePrefix> FramePrefix::read(std::string_view bytes) {
  if (bytes.size() < kSize) return std::nullopt;
  FramePrefix prefix;
  takeBigEndian(bytes, prefix.length);
  takeBigEndian(bytes, prefix.commandSpace);
  takeBigEndian(bytes, prefix.command);
  takeBigEndian(bytes, prefix.version);
  takeBigEndian(bytes, prefix.headerLength);
  return prefix;
}

std::optional<Frame> splitFrame(std::string_view bytes) {
  const auto prefix = FramePrefix::read(bytes);
  if (!prefix || !prefix->isConsistent() || prefix->frameSize() > bytes.size()) return std::nullopt;
  const auto body = bytes.substr(0, prefix->frameSize()).substr(FramePrefix::kSize);
  return Frame{*prefix, body.substr(0, prefix->headerLength), body.substr(prefix->headerLength)};
}

std::optional<std::string> joinFrame(LvrxCommand command, std::string_view header,
                                     std::string_view payload) {
  const size_t size = FramePrefix::kSize + header.size() + payload.size();
  const size_t length = size - FramePrefix::kLengthFieldSize;
  if (header.size() > std::numeric_limits<uint16_t>::max() ||
      length > std::numeric_limits<uint32_t>::max()) {
    return std::nullopt;
  }
  std::string frame;
  frame.reserve(size);
  appendBigEndian(frame, static_cast<uint32_t>(length));
  appendBigEndian(frame, command.space);
  appendBigEndian(frame, command.command);
  appendBigEndian(frame, FramePrefix::kVersion);
  appendBigEndian(frame, static_cast<uint16_t>(header.size()));
  frame.append(header).append(payload);
  return frame;
}

}  // namespace lvrx
