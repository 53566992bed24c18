#pragma once

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <span>
#include <string_view>

namespace lvrx {

// A growable byte buffer with a position; Pos() <= Length() <= Capacity() always holds.
// It grows in whole units, new storage is zero, and the storage is the C allocator's.
class AutoBuffer {
 public:
  enum class Origin { SeekStart, SeekCur, SeekEnd };

  struct Free {
    void operator()(char* storage) const { std::free(storage); }
  };
  using Storage = std::unique_ptr<char, Free>;

  explicit AutoBuffer(size_t unit = 128) : unit_(unit) {}

  // Append and Read work at the position and advance it; WriteAt and ReadAt leave it alone.
  // Reads return how many bytes there were.
  void Append(std::string_view bytes);
  void WriteAt(size_t position, std::string_view bytes);
  size_t Read(std::span<char> destination);
  size_t ReadAt(size_t position, std::span<char> destination) const;

  // Makes room for `count` bytes behind the position; with `extend` they become content.
  void Reserve(size_t count, bool extend);
  void AddCapacity(size_t count) { fitSize(capacity_ + count); }

  // Inserts zeros at the front or, with a negative count, removes bytes there. The position moves
  // with the content. Returns the new length.
  size_t Shift(ptrdiff_t count);

  // Both clamp: the position to the content, the length to the capacity.
  void Seek(ptrdiff_t offset, Origin origin);
  void SetLength(size_t position, size_t length);

  std::string_view Data() const { return {storage_.get(), length_}; }
  std::string_view PosData() const { return Data().substr(pos_); }
  size_t Pos() const { return pos_; }
  size_t Remaining() const { return length_ - pos_; }
  size_t Length() const { return length_; }
  size_t Capacity() const { return capacity_; }

  void Adopt(Storage storage, size_t length);
  Storage Release();
  void Clear() { Release(); }

 private:
  void fitSize(size_t needed);

  Storage storage_;
  size_t pos_ = 0;
  size_t length_ = 0;
  size_t capacity_ = 0;
  const size_t unit_;
};

}  // namespace lvrx
