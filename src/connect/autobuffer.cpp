#include "connect/autobuffer.h"

#include <algorithm>

#include "tlog/log.h"

namespace lvrx {

void AutoBuffer::Append(std::string_view bytes) {
  WriteAt(pos_, bytes);
  pos_ += bytes.size();
}

void AutoBuffer::WriteAt(size_t position, std::string_view bytes) {
  fitSize(position + bytes.size());
  std::ranges::copy(bytes, storage_.get() + position);
  length_ = std::max(length_, position + bytes.size());
}

size_t AutoBuffer::Read(std::span<char> destination) {
  const size_t count = ReadAt(pos_, destination);
  pos_ += count;
  return count;
}

size_t AutoBuffer::ReadAt(size_t position, std::span<char> destination) const {
  return position < length_ ? Data().copy(destination.data(), destination.size(), position) : 0;
}

void AutoBuffer::Reserve(size_t count, bool extend) {
  fitSize(pos_ + count);
  if (extend) length_ = std::max(length_, pos_ + count);
}

size_t AutoBuffer::Shift(ptrdiff_t count) {
  if (count > 0) {
    fitSize(length_ + count);
    length_ += count;
    pos_ += count;
    std::fill(storage_.get(), std::shift_right(storage_.get(), storage_.get() + length_, count), 0);
  } else {
    const size_t removed = std::min<size_t>(-count, length_);
    std::shift_left(storage_.get(), storage_.get() + length_, removed);
    length_ -= removed;
    pos_ -= std::min(pos_, removed);
  }
  return length_;
}

void AutoBuffer::Seek(ptrdiff_t offset, Origin origin) {
  if (origin == Origin::SeekCur) offset += pos_;
  if (origin == Origin::SeekEnd) offset += length_;
  pos_ = std::clamp<ptrdiff_t>(offset, 0, length_);
}

void AutoBuffer::SetLength(size_t position, size_t length) {
  length_ = std::min(length, capacity_);
  pos_ = std::min(position, length_);
}

void AutoBuffer::Adopt(Storage storage, size_t length) {
  storage_ = std::move(storage);
  length_ = capacity_ = length;
  pos_ = 0;
}

AutoBuffer::Storage AutoBuffer::Release() {
  pos_ = length_ = capacity_ = 0;
  return std::move(storage_);
}

void AutoBuffer::fitSize(size_t needed) {
  if (needed <= capacity_) return;
  const size_t capacity = (needed + unit_ - 1) / unit_ * unit_;
  storage_.reset(static_cast<char*>(std::realloc(storage_.release(), capacity)));
  if (!storage_) {
    LOG_INFO << "malloc memory failure for size:" << capacity;
    std::abort();
  }
  std::fill(storage_.get() + capacity_, storage_.get() + capacity, 0);
  capacity_ = capacity;
}

}  // namespace lvrx
