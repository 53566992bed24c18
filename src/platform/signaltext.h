/*
 * Collects text in a fixed array inside the object, ended by a NUL after each step, so it can be
 * read at any point. Numbers become digits first and then take the same path as text, where the
 * cutting happens.
 */
#pragma once

#include <algorithm>
#include <array>
#include <charconv>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace lvrx::platform {

// Builds a text without allocating or locking, as a signal handler must. What does not fit is cut.
class SignalText {
 public:
  SignalText& operator<<(std::string_view text) {
    // size_ never exceeds kCapacity, so the subtraction cannot wrap; the array's one extra byte is
    // for the NUL.
    const size_t count = std::min(text.size(), kCapacity - size_);
    std::copy_n(text.data(), count, buffer_.data() + size_);
    size_ += count;
    buffer_[size_] = '\0';
    return *this;
  }

  SignalText& operator<<(std::integral auto number) { return append(number, 10, 0); }
  SignalText& twoDigits(int number) { return append(number, 10, 2); }
  SignalText& hex(uint64_t number) { return append(number, 16, 0); }

  std::string_view view() const { return {buffer_.data(), size_}; }
  const char* c_str() const { return buffer_.data(); }

 private:
  static constexpr size_t kCapacity = 4095;

  SignalText& append(std::integral auto number, int base, std::ptrdiff_t width) {
    // Enough for any 64-bit number: at most 20 characters in base 10, sign included, and 16 in
    // base 16.
    std::array<char, 24> digits;
    const char* end = std::to_chars(digits.begin(), digits.end(), number, base).ptr;
    // twoDigits(7) has length 1 and gets one "0", giving "07"; a width of 0 adds none.
    for (std::ptrdiff_t length = end - digits.data(); length < width; ++length) *this << "0";
    return *this << std::string_view(digits.data(), end);
  }

  std::array<char, kCapacity + 1> buffer_{};
  size_t size_ = 0;
};

}  // namespace lvrx::platform
