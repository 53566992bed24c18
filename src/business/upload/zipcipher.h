#pragma once

#include <zlib.h>

#include <cstdint>
#include <span>
#include <string_view>

namespace lvrx {

// The traditional cipher of the zip format, which the system's minizip is built without. One
// object encrypts or decrypts one entry.
class ZipCipher {
 public:
  // The bit of an entry's flags that marks it as encrypted.
  static constexpr uLong kEncryptedFlag = 1;
  // An encrypted entry begins with that many random bytes; the last is a check on the password.
  static constexpr size_t kHeaderSize = 12;

  static char checkByteOfCrc(uLong crc) { return static_cast<char>(crc >> 24); }

  explicit ZipCipher(std::string_view password) {
    for (const char c : password) absorb(c);
  }

  void encrypt(std::span<char> bytes) {
    for (char& c : bytes) {
      const char mask = nextMask();
      absorb(c);
      c ^= mask;
    }
  }

  void decrypt(std::span<char> bytes) {
    for (char& c : bytes) absorb(c ^= nextMask());
  }

 private:
  static constexpr uint32_t kMultiplier = 134775813;

  char nextMask() const {
    const uint32_t seed = (key2_ & 0xffff) | 2;
    return static_cast<char>((seed * (seed ^ 1)) >> 8);
  }

  uint32_t crcStep(uint32_t crc, uint8_t byte) const {
    return crcTable_[(crc ^ byte) & 0xff] ^ (crc >> 8);
  }

  void absorb(char plain) {
    key0_ = crcStep(key0_, static_cast<uint8_t>(plain));
    key1_ = (key1_ + (key0_ & 0xff)) * kMultiplier + 1;
    key2_ = crcStep(key2_, static_cast<uint8_t>(key1_ >> 24));
  }

  const z_crc_t* crcTable_ = get_crc_table();
  uint32_t key0_ = 0x12345678;
  uint32_t key1_ = 0x23456789;
  uint32_t key2_ = 0x34567890;
};

}  // namespace lvrx
