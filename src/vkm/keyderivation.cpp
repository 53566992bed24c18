/*
 * Derives key material from a typed key text and a salt. KCS() converts the text by the rules of
 * its version, mixes it into a sorted sequence and stretches that over ten chained rounds; KDFS()
 * condenses a byte stream into one digest. Each step is part of the format: any change in order,
 * constants or labels gives other keys, and data under the old ones could no longer be opened.
 */
#include "vkm/keyderivation.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <vector>

#include "alg/sha3.h"
#include "vkm/vkmlog.h"
#include "vkm/xorbytes.h"

namespace vkm {
namespace {

using Bytes = std::vector<uint8_t>;

constexpr size_t kMinLoginKeySize = 6;
constexpr size_t kMinBackupKeySize = 5;
constexpr size_t kMaxKeyTextSize = 64;
constexpr std::string_view kLastV1Version = "1.0.2";
constexpr int kExpansionRounds = 10;

// The AES S-box (FIPS 197): the inverse in GF(2^8), then an affine map. The powers of 3 run through
// the whole field, and the inverse of 3^i is 3^(255 - i).
constexpr auto kSBox = [] {
  std::array<uint8_t, 256> powers{1};
  for (size_t i = 1; i < powers.size(); ++i) {
    const uint8_t last = powers[i - 1];
    // Multiplies by 3 in the field: 0x80 gives 0x80 ^ 0x100 ^ 0x1B, cut to 0x9B.
    powers[i] = static_cast<uint8_t>(last ^ (last << 1) ^ (last & 0x80 ? 0x1B : 0));
  }
  constexpr uint8_t kOffset = 0x63;
  // Zero is no power of 3, so the loop does not reach box[0] and it is set here.
  std::array<uint8_t, 256> box{kOffset};
  for (size_t i = 0; i < 255; ++i) {
    uint8_t value = kOffset;
    // For i = 0 the inverse is 1, whose five rotations combine to 0x1F, and 0x63 ^ 0x1F is 0x7C,
    // as asserted below.
    for (int shift = 0; shift <= 4; ++shift) value ^= std::rotl(powers[255 - i], shift);
    box[powers[i]] = value;
  }
  return box;
}();
static_assert(kSBox[0x01] == 0x7C && kSBox[0x53] == 0xED && kSBox[0xFF] == 0x16);

Bytes convertSeqV1(std::string_view keyText) {
  vkmlog::log("vkm KCS convert seq V1 !!!!!");
  Bytes converted(keyText.begin(), keyText.end());
  // Keeps the low four bits, so the digit '7' (0x37) becomes 7.
  for (uint8_t& byte : converted) byte &= 0x0F;
  return converted;
}

Bytes convertSeqV2(std::string_view keyText) {
  vkmlog::log("vkm KCS convert seq V2 !!!!!");
  Bytes converted(keyText.begin(), keyText.end());
  for (uint8_t& byte : converted) {
    if (byte != 0x00 && byte != 0xFF) continue;
    vkmlog::log("vkm warning invalid utf-t code!!!!!!!!");
    byte = 0;
  }
  return converted;
}

// L bytes give 2L - 1, in ascending order.
std::string mix(const Bytes& converted) {
  Bytes sequence;
  for (size_t i = 0; i < converted.size(); ++i) {
    // Wraps at 256. For {1, 2} the spreads are 0x21 and 0x52; the sequence FD, AF, 00 is sorted to
    // 00, AF, FD.
    const auto spread = static_cast<uint8_t>(16 * i + 33 * converted[i]);
    if (i > 0) sequence.push_back(sequence.back() ^ spread);
    sequence.push_back(kSBox[spread]);
  }
  std::ranges::sort(sequence);
  return {sequence.begin(), sequence.end()};
}

std::string kcsExpand(std::string block, const std::string& salt) {
  std::string stream;
  std::string state = salt;
  std::string label = salt;
  for (int round = 0; round < kExpansionRounds; ++round) {
    const std::string mask = sha3_256Squeeze(state + label, block.size());
    // The masks add up, as each block is the former one under a new mask. An 11-byte block gives a
    // stream of 110 bytes.
    block = xorBytes(block, mask);
    stream += block;
    label = salt + std::to_string(round);
    state = sha3_256Squeeze(mask + label, block.size());
  }
  return stream;
}

}  // namespace

bool isValidKeyText(std::string_view keyText, _CPwd kind) {
  const size_t minimum = kind == _CPwd::BackupKey ? kMinBackupKeySize : kMinLoginKeySize;
  // Counts bytes and not characters, so a two-byte UTF-8 character counts twice.
  return keyText.size() >= minimum && keyText.size() <= kMaxKeyTextSize;
}

std::string KCS(std::string_view keyText, std::string_view salt, _CPwd kind,
                std::string_view version) {
  if (kind == _CPwd::BackupKey) {
    if (version.empty()) {
      vkmlog::log("vkm KCS vkm version is invalid!!!");
      // An empty result means failure, which the caller has to check for.
      return {};
    }
    vkmlog::log("vkm KCS current PC version :", version);
  }
  // A login key takes V1 whatever the version; a backup key does so for exactly "1.0.2".
  const bool v1 = kind == _CPwd::LoginKey || version == kLastV1Version;
  return kcsExpand(mix(v1 ? convertSeqV1(keyText) : convertSeqV2(keyText)), std::string(salt));
}

std::string KDFS(std::string_view stream) {
  std::string mapped;
  char parity = 0;
  // All bits set is the neutral start for AND, as zero is for XOR.
  char commonBits = '\xFF';
  for (const char byte : stream) {
    mapped += static_cast<char>(kSBox[static_cast<uint8_t>(byte)]);
    parity ^= mapped.back();
    commonBits &= mapped.back();
  }
  return vkmSha3_256(parity + vkmSha3_512(mapped) + commonBits);
}

}  // namespace vkm
