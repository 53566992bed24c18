#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "connect/autobuffer.h"
#include "connect/frame.h"

namespace lvrx {

// Cuts a received byte stream into frames, however it was split on the way.
class FrameReader {
 public:
  static constexpr uint64_t kMaxFrameSize = 20 * 1024 * 1024;

  // Frames that next() gave earlier are no longer valid afterwards.
  void append(std::string_view bytes);

  // Empty while the next frame is incomplete or impossible. Frames that it gave earlier are no
  // longer valid once it gives none: the storage of a large frame then goes back.
  std::optional<Frame> next();

  // The size that the next frame claims, if no valid frame can start so. Nothing more can then be
  // read from this stream.
  std::optional<uint64_t> impossibleFrameSize() const;

  void clear() { buffer_.Clear(); }

 private:
  AutoBuffer buffer_;  // Its position is the start of the next frame.
};

}  // namespace lvrx
