#include "tdb/walcheck.h"

#include <bit>
#include <cstdint>

namespace sqlitedb {
namespace {

constexpr size_t kHeaderSize = 32;
constexpr size_t kFrameHeaderSize = 24;
constexpr size_t kHeaderChecksummed = 24;      // The header's checksum covers what precedes it.
constexpr size_t kFrameHeaderChecksummed = 8;  // Of a frame's header: page number, size after.
constexpr size_t kCommitSizeAt = 4;  // In a frame's header; not zero only in a transaction's last.
constexpr uint32_t kMagicLittleEndian = 0x377f0682;  // The low bit tells the checksums' byte order.
constexpr uint32_t kMagicBigEndian = 0x377f0683;
constexpr uint32_t kFormatVersion = 3007000;
constexpr uint32_t kMinPageSize = 512;
constexpr uint32_t kMaxPageSize = 65536;

uint32_t wordAt(std::string_view bytes, size_t offset, bool bigEndian) {
  uint32_t value = 0;
  for (size_t i = 0; i < sizeof value; ++i) {
    const size_t at = offset + (bigEndian ? i : sizeof value - 1 - i);
    value = value << 8 | static_cast<unsigned char>(bytes[at]);
  }
  return value;
}

uint32_t bigEndianAt(std::string_view bytes, size_t offset) { return wordAt(bytes, offset, true); }

// SQLite's own: two running sums over pairs of 32-bit words.
struct Checksum {
  uint32_t first = 0;
  uint32_t second = 0;

  void add(std::string_view bytes, bool bigEndian) {
    for (size_t offset = 0; offset + 8 <= bytes.size(); offset += 8) {
      first += wordAt(bytes, offset, bigEndian) + second;
      second += wordAt(bytes, offset + 4, bigEndian) + first;
    }
  }

  bool isStoredAt(std::string_view bytes, size_t offset) const {
    return bigEndianAt(bytes, offset) == first && bigEndianAt(bytes, offset + 4) == second;
  }
};

}  // namespace

bool isSoundWriteAheadLog(std::string_view log) {
  if (log.empty()) return true;
  if (log.size() < kHeaderSize) return false;
  const uint32_t magic = bigEndianAt(log, 0);
  const uint32_t pageSize = bigEndianAt(log, 8);
  if ((magic != kMagicLittleEndian && magic != kMagicBigEndian) ||
      bigEndianAt(log, 4) != kFormatVersion || !std::has_single_bit(pageSize) ||
      pageSize < kMinPageSize || pageSize > kMaxPageSize) {
    return false;
  }
  const bool bigEndian = magic == kMagicBigEndian;
  Checksum checksum;
  checksum.add(log.substr(0, kHeaderChecksummed), bigEndian);
  if (!checksum.isStoredAt(log, kHeaderChecksummed)) return false;

  // SQLite writes a frame's header and its page one after the other, so a process that ends in
  // between leaves a header alone at the end, or the header of a frame that it was writing over one
  // of an earlier generation. That frame was not committed, and is no damage.
  const size_t frameSize = kFrameHeaderSize + pageSize;
  const size_t rest = (log.size() - kHeaderSize) % frameSize;
  if (rest != 0 && rest != kFrameHeaderSize) return false;
  const size_t end = log.size() - rest;
  const std::string_view salts = log.substr(16, 8);
  const auto hasSalts = [&](size_t frame) { return log.substr(frame + 8, 8) == salts; };
  size_t frame = kHeaderSize;
  for (; frame < end && hasSalts(frame); frame += frameSize) {
    checksum.add(log.substr(frame, kFrameHeaderChecksummed), bigEndian);
    checksum.add(log.substr(frame + kFrameHeaderSize, pageSize), bigEndian);
    if (checksum.isStoredAt(log, frame + 16)) continue;
    frame += frameSize;
    break;
  }
  // SQLite reads no further. What lies beyond is frames of an earlier generation, which a restart
  // of the log left behind, and of this generation those of transactions that spilled into the log
  // and were rolled back, or the one that a killed process left torn: none was committed. A commit
  // of this generation among them is one that the damage would drop.
  for (; frame < end; frame += frameSize) {
    if (hasSalts(frame) && bigEndianAt(log, frame + kCommitSizeAt) != 0) return false;
  }
  return true;
}

}  // namespace sqlitedb
