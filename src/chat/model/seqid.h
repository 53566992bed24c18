// Messages and topics are stored under the server's sequence number times 1000. The 999 numbers
// between two multiples order the rows that exist only on this device.
#pragma once

#include <cstdint>

namespace lvrx {

inline constexpr int64_t kSeqIdStep = 1000;

// Multiplies without sign, so that an absurd number from the server wraps instead of overflowing.
constexpr int64_t toLocalSeqId(int64_t serverSeqId) {
  return static_cast<int64_t>(static_cast<uint64_t>(serverSeqId) * uint64_t{kSeqIdStep});
}

constexpr int64_t toServerSeqId(int64_t localSeqId) { return localSeqId / kSeqIdStep; }

// Whether the server numbered the row.
constexpr bool isServerSeqId(int64_t localSeqId) { return localSeqId % kSeqIdStep == 0; }

// Whether this device placed the row.
constexpr bool isLocalSeqId(int64_t localSeqId) { return !isServerSeqId(localSeqId); }

}  // namespace lvrx
