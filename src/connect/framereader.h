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

  // Empty while the next frame is incomplete, too large or impossible. Frames that it gave earlier
  // are no longer valid once it gives none: the storage of a large frame then goes back.
  std::optional<Frame> next();

  // The prefix and header of a frame above kMaxFrameSize that is next, once its header is here;
  // its payload is empty. The rest of that frame is then read past as it arrives, and never held.
  // Valid until the next call of any operation.
  std::optional<Frame> passOversizeFrame();

  // The size that the next frame claims, if no frame can start so: a length that is negative as a
  // signed number, or too short for the header. Nothing more can then be read from this stream.
  std::optional<uint64_t> impossibleFrameSize() const;

  size_t capacity() const { return buffer_.Capacity(); }

  void clear() {
    buffer_.Clear();
    toPass_ = 0;
  }

 private:
  void dropPassed();

  AutoBuffer buffer_;    // Its position is the start of the next frame, or in one being passed.
  uint64_t toPass_ = 0;  // Bytes of a frame too large that are still to come or to be dropped.
};

}  // namespace lvrx
