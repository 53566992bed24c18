#pragma once

#include <algorithm>
#include <random>
#include <string>

namespace lvrx::test {

// Bytes that do not compress; the same for the same arguments.
inline std::string noise(size_t size, unsigned seed = 1) {
  std::mt19937 generator(seed);
  std::string bytes(size, '\0');
  std::ranges::generate(bytes, [&] { return static_cast<char>(generator()); });
  return bytes;
}

}  // namespace lvrx::test
