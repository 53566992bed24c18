// What a write-ahead log shows of damage before SQLite opens it. SQLite takes a log whose header or
// frames do not add up for one that a crash cut short, and drops what it cannot use without a
// word, so a damaged log would lose committed transactions unnoticed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace sqlitedb {

// Not sound: a log with a header that is not one, a length that ends inside a frame where neither
// a kill nor SQLite's own cut leaves an end, or a frame of the current generation whose checksum
// fails or whose salts are not the log's, while the last frame of a committed transaction of this
// generation follows it. Frames that no commit follows, as a rollback or a process that ended in
// the middle of writing leaves them, are sound. An empty log is sound. The log is fed in order, in
// pieces of any size; no more than a frame is held at a time.
class WriteAheadLogCheck {
 public:
  explicit WriteAheadLogCheck(uint64_t size);

  void feed(std::string_view bytes);
  // Once every byte has been fed.
  bool sound() const;

 private:
  void readHeader(std::string_view header);
  void readFrame(std::string_view frame);

  const uint64_t size_;
  uint64_t offset_ = 0;  // Of the first byte of `pending_`.
  std::string pending_;
  bool bigEndian_ = false;
  bool damaged_ = false;
  bool checking_ = true;  // Until the first frame that SQLite would not use.
  size_t frameSize_ = 0;
  uint64_t end_ = 0;                 // Of the last whole frame.
  uint32_t first_ = 0, second_ = 0;  // The running checksum.
  std::string salts_;
};

// The same for a whole log in memory.
bool isSoundWriteAheadLog(std::string_view log);

}  // namespace sqlitedb
