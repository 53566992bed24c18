#include "connect/framereader.h"

#include <algorithm>

namespace lvrx {
namespace {

// The storage of a larger frame is given back afterwards.
constexpr size_t kKeptCapacity = 1024 * 1024;

}  // namespace

void FrameReader::append(std::string_view bytes) {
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
  if (impossibleFrameSize()) return std::nullopt;
  const auto frame = splitFrame(buffer_.PosData());
  if (frame) {
    buffer_.Seek(frame->prefix.frameSize(), AutoBuffer::Origin::SeekCur);
  } else if (buffer_.Remaining() == 0 && buffer_.Capacity() > kKeptCapacity) {
    // The stream may be quiet for a long time after a huge frame.
    buffer_.Clear();
  }
  return frame;
}

std::optional<uint64_t> FrameReader::impossibleFrameSize() const {
  const auto prefix = FramePrefix::read(buffer_.PosData());
  if (!prefix || (prefix->isConsistent() && prefix->frameSize() <= kMaxFrameSize)) {
    return std::nullopt;
  }
  return prefix->frameSize();
}

}  // namespace lvrx
