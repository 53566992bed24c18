/*
 * Computes SHA-3 digests, and longer output from the same construction, without OpenSSL.
 * keccakSponge XORs the input into the first `rate` bytes of a 200-byte state, permutes it with
 * keccakF1600 after each full block, pads, and then reads the output from the same bytes. The
 * public functions differ in rate and output size alone. The state is local to a call, so calls
 * share nothing that changes.
 */
#include "alg/sha3.h"

#include <array>
#include <bit>
#include <cstdint>
#include <utility>

namespace vkm {
namespace {

constexpr size_t kRounds = 24;
constexpr size_t kSide = 5;
// The state's 200 bytes less twice the digest size: 200 - 2 * 32 = 136, and 200 - 2 * 64 = 72
// below.
constexpr size_t kSha3_256Rate = 136;  // Bytes.
constexpr size_t kSha3_512Rate = 72;
constexpr uint8_t kSha3Suffix = 0x06;
constexpr uint8_t kLastPaddingBit = 0x80;

using State = std::array<uint64_t, kSide * kSide>;

// Wraps both coordinates, so callers may pass x + 1 or x + 2 as they are. An index modulo 5 is its
// column, which theta uses.
constexpr size_t lane(size_t x, size_t y) { return x % kSide + kSide * (y % kSide); }

// From the shift register x^8 + x^6 + x^5 + x^4 + 1, whose output fills the bits 2^j - 1.
constexpr auto kRoundConstants = [] {
  std::array<uint64_t, kRounds> constants{};
  unsigned shiftRegister = 1;
  for (uint64_t& constant : constants) {
    for (unsigned bit = 1; bit <= 64; bit *= 2) {
      constant |= uint64_t{shiftRegister & 1} << (bit - 1);
      // A set top bit would shift out to x^8; 0x171 cancels it and keeps the register at eight
      // bits: 0x80 becomes 0x100 ^ 0x171 = 0x71.
      shiftRegister = (shiftRegister << 1) ^ (shiftRegister & 0x80 ? 0x171 : 0);
    }
  }
  return constants;
}();

void theta(State& state) {
  std::array<uint64_t, kSide> parity{};
  // The parities must be complete before the second loop changes a lane.
  for (size_t i = 0; i < state.size(); ++i) parity[i % kSide] ^= state[i];
  for (size_t i = 0; i < state.size(); ++i) {
    state[i] ^= parity[(i + kSide - 1) % kSide] ^ std::rotl(parity[(i + 1) % kSide], 1);
  }
}

// One cycle passes through every lane but the first.
void rhoAndPi(State& state) {
  size_t x = 1;
  size_t y = 0;
  uint64_t moving = state[lane(x, y)];
  for (size_t step = 1; step < state.size(); ++step) {
    // From (1, 0) the walk goes to (0, 2), then (2, 1). `moving` carries the lane displaced at
    // each stop to the next.
    x = std::exchange(y, (2 * x + 3 * y) % kSide);
    // Grows to 24 * 25 / 2 = 300 in the last step; std::rotl reduces it modulo 64, here to 44.
    const int rotation = static_cast<int>(step * (step + 1) / 2);
    moving = std::exchange(state[lane(x, y)], std::rotl(moving, rotation));
  }
}

void chi(State& state) {
  // The formula needs the old neighbours, which the loop overwrites.
  const State old = state;
  for (size_t y = 0; y < kSide; ++y) {
    for (size_t x = 0; x < kSide; ++x) {
      state[lane(x, y)] ^= ~old[lane(x + 1, y)] & old[lane(x + 2, y)];
    }
  }
}

void keccakF1600(State& state) {
  for (const uint64_t constant : kRoundConstants) {
    theta(state);
    rhoAndPi(state);
    chi(state);
    state[0] ^= constant;
  }
}

std::string keccakSponge(size_t rate, std::string_view data, size_t outputSize) {
  State state{};
  // Byte 9 lands in bits 8 to 15 of lane 1, whatever the byte order of the machine.
  const auto mix = [&](size_t at, uint8_t byte) { state[at / 8] ^= uint64_t{byte} << at % 8 * 8; };

  for (size_t i = 0; i < data.size(); ++i) {
    mix(i % rate, static_cast<uint8_t>(data[i]));
    if (i % rate == rate - 1) keccakF1600(state);
  }
  // A full last block was already permuted, so the padding then gets a block of its own. If one
  // byte is free, both marks meet in it, and XOR merges them to 0x86.
  mix(data.size() % rate, kSha3Suffix);
  mix(rate - 1, kLastPaddingBit);

  std::string output(outputSize, '\0');
  for (size_t i = 0; i < outputSize; ++i) {
    const size_t at = i % rate;
    // Permutes the padded block first, then again after `rate` bytes of output: 200 bytes at rate
    // 136 take two runs.
    if (at == 0) keccakF1600(state);
    output[i] = static_cast<char>(state[at / 8] >> at % 8 * 8);
  }
  return output;
}

}  // namespace

std::string vkmSha3_256(std::string_view data) { return keccakSponge(kSha3_256Rate, data, 32); }

std::string vkmSha3_512(std::string_view data) { return keccakSponge(kSha3_512Rate, data, 64); }

// Up to 32 bytes this is a prefix of vkmSha3_256; beyond that the output simply continues.
std::string sha3_256Squeeze(std::string_view data, size_t size) {
  return keccakSponge(kSha3_256Rate, data, size);
}

}  // namespace vkm
