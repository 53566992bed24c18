// SHA-3 (FIPS 202), as raw bytes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vkm {

std::string vkmSha3_256(std::string_view data);
std::string vkmSha3_512(std::string_view data);

// The SHA3-256 sponge squeezed to `size` bytes. This is not SHAKE256, whose domain suffix differs,
// and OpenSSL does not offer it: hence a Keccak of our own.
std::string sha3_256Squeeze(std::string_view data, size_t size);

}  // namespace vkm
