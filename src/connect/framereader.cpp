#include "connect/framereader.h"

#include <algorithm>
#include <limits>

namespace lvrx {
namespace {

// The storage of a larger frame is given back afterwards.
constexpr size_t kKeptCapacity = 1024 * 1024;
// A longer length field reads as negative where it is taken as a signed number.
constexpr uint64_t kMostLength = std::numeric_limits<int32_t>::max();

bool isPossible(const FramePrefix& prefix) {
  return prefix.isConsistent() && prefix.length <= kMostLength;
}

}  // namespace

void FrameReader::dropPassed() {
  const auto dropped = std::min<uint64_t>(toPass_, buffer_.Remaining());
  buffer_.Seek(static_cast<ptrdiff_t>(dropped), AutoBuffer::Origin::SeekCur);
  toPass_ -= dropped;
}

void FrameReader::append(std::string_view bytes) {
  dropPassed();
  if (toPass_ > 0) {
    const auto passed = std::min<uint64_t>(toPass_, bytes.size());
    bytes.remove_prefix(passed);
    toPass_ -= passed;
  }
  buffer_.Shift(-static_cast<ptrdiff_t>(buffer_.Pos()));
  if (buffer_.Length() == 0 && buffer_.Capacity() > kKeptCapacity) buffer_.Clear();
  const size_t needed = buffer_.Length() + bytes.size();
  if (needed > buffer_.Capacity()) {
    // Room for the whole frame once its prefix has come; else doubling keeps a large frame from
    // being moved for every chunk.
    const std::string_view start = buffer_.Length() == 0 ? bytes : buffer_.Data();
    const auto prefix = FramePrefix::read(start);
    const bool known = prefix && prefix->isConsistent() && prefix->frameSize() <= kMaxFrameSize;
    const size_t wanted = known ? prefix->frameSize() : 2 * buffer_.Capacity();
    buffer_.AddCapacity(std::max(needed, wanted) - buffer_.Capacity());
  }
  buffer_.WriteAt(buffer_.Length(), bytes);
}

std::optional<Frame> FrameReader::next() {
  dropPassed();
  if (toPass_ > 0 || impossibleFrameSize()) return std::nullopt;
  // One too large is passed even where a single chunk brought all of it.
  const auto prefix = FramePrefix::read(buffer_.PosData());
  const auto frame =
      prefix && prefix->frameSize() > kMaxFrameSize ? std::nullopt : splitFrame(buffer_.PosData());
  if (frame) {
    buffer_.Seek(frame->prefix.frameSize(), AutoBuffer::Origin::SeekCur);
  } else if (buffer_.Remaining() == 0 && buffer_.Capacity() > kKeptCapacity) {
    // The stream may be quiet for a long time after a huge frame.
    buffer_.Clear();
  }
  return frame;
}

std::optional<Frame> FrameReader::passOversizeFrame() {
  dropPassed();
  if (toPass_ > 0) return std::nullopt;
  const std::string_view bytes = buffer_.PosData();
  const auto prefix = FramePrefix::read(bytes);
  if (!prefix || !isPossible(*prefix) || prefix->frameSize() <= kMaxFrameSize) return std::nullopt;
  const size_t headSize = FramePrefix::kSize + prefix->headerLength;
  if (bytes.size() < headSize) return std::nullopt;
  // Dropped from the buffer at the next call, so that the header stays readable until then.
  toPass_ = prefix->frameSize();
  return Frame{*prefix, bytes.substr(FramePrefix::kSize, prefix->headerLength), {}};
}

std::optional<uint64_t> FrameReader::impossibleFrameSize() const {
  if (toPass_ > 0) return std::nullopt;
  const auto prefix = FramePrefix::read(buffer_.PosData());
  if (!prefix || isPossible(*prefix)) return std::nullopt;
  return prefix->frameSize();
}

}  // namespace lvrx
