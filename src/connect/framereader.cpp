#include "connect/framereader.h"

namespace lvrx {

void FrameReader::append(std::string_view bytes) {
  buffer_.Shift(-static_cast<ptrdiff_t>(buffer_.Pos()));
  buffer_.WriteAt(buffer_.Length(), bytes);
}

std::optional<Frame> FrameReader::next() {
  if (impossibleFrameSize()) return std::nullopt;
  const auto frame = splitFrame(buffer_.PosData());
  if (frame) buffer_.Seek(frame->prefix.frameSize(), AutoBuffer::Origin::SeekCur);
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
