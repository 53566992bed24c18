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
// The smallest page of the systems that the engine runs on.
constexpr uint64_t kSystemPageSize = 4096;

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

WriteAheadLogCheck::WriteAheadLogCheck(uint64_t size) : size_(size) {
  if (size > 0 && size < kHeaderSize) damaged_ = true;
}

void WriteAheadLogCheck::feed(std::string_view bytes) {
  if (damaged_) return;
  pending_ += bytes;
  size_t used = 0;
  const auto take = [&](size_t length) {
    const std::string_view piece = std::string_view(pending_).substr(used, length);
    used += length;
    offset_ += length;
    return piece;
  };
  while (!damaged_) {
    const size_t available = pending_.size() - used;
    if (frameSize_ == 0) {
      if (offset_ != 0 || available < kHeaderSize) break;
      readHeader(take(kHeaderSize));
    } else if (offset_ < end_ && available >= frameSize_) {
      readFrame(take(frameSize_));
    } else {
      break;
    }
  }
  pending_.erase(0, used);
  // What lies beyond the last whole frame is no frame.
  if (frameSize_ != 0 && offset_ >= end_) pending_.clear();
}

void WriteAheadLogCheck::readHeader(std::string_view log) {
  const uint32_t magic = bigEndianAt(log, 0);
  const uint32_t pageSize = bigEndianAt(log, 8);
  if ((magic != kMagicLittleEndian && magic != kMagicBigEndian) ||
      bigEndianAt(log, 4) != kFormatVersion || !std::has_single_bit(pageSize) ||
      pageSize < kMinPageSize || pageSize > kMaxPageSize) {
    damaged_ = true;
    return;
  }
  bigEndian_ = magic == kMagicBigEndian;
  Checksum checksum;
  checksum.add(log.substr(0, kHeaderChecksummed), bigEndian_);
  if (!checksum.isStoredAt(log, kHeaderChecksummed)) {
    damaged_ = true;
    return;
  }
  first_ = checksum.first;
  second_ = checksum.second;
  salts_ = log.substr(16, 8);
  // SQLite reads no frame that does not end inside the file. A log may end inside one without
  // damage: SQLite writes a frame's header and its page one after the other, so a process that
  // ends in between leaves a header alone at the end; the system stops the write of a killed
  // process only where a page of the file ends; and SQLite cuts a long log back to its size limit,
  // a whole number of pages, not of frames. None of these frames was committed. A log cut anywhere
  // else lost frames that were written whole.
  frameSize_ = kFrameHeaderSize + pageSize;
  const uint64_t rest = (size_ - kHeaderSize) % frameSize_;
  if (rest != 0 && rest != kFrameHeaderSize && size_ % kSystemPageSize != 0) damaged_ = true;
  end_ = size_ - rest;
}

void WriteAheadLogCheck::readFrame(std::string_view frame) {
  const bool ofThisLog = frame.substr(8, 8) == salts_;
  if (!checking_) {
    // SQLite reads no further. What lies beyond is frames of an earlier generation, which a restart
    // of the log left behind, and of this generation those of transactions that spilled into the
    // log and were rolled back, or the one that a killed process left torn: none was committed. A
    // commit of this generation among them is one that the damage would drop.
    if (ofThisLog && bigEndianAt(frame, kCommitSizeAt) != 0) damaged_ = true;
    return;
  }
  if (!ofThisLog) {
    checking_ = false;
    return;
  }
  Checksum checksum{first_, second_};
  checksum.add(frame.substr(0, kFrameHeaderChecksummed), bigEndian_);
  checksum.add(frame.substr(kFrameHeaderSize), bigEndian_);
  first_ = checksum.first;
  second_ = checksum.second;
  if (!checksum.isStoredAt(frame, 16)) checking_ = false;
}

bool WriteAheadLogCheck::sound() const {
  return !damaged_ && (size_ == 0 || (frameSize_ != 0 && offset_ >= end_));
}

bool isSoundWriteAheadLog(std::string_view log) {
  WriteAheadLogCheck check(log.size());
  check.feed(log);
  return check.sound();
}

}  // namespace sqlitedb
