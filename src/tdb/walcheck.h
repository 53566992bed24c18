// What a write-ahead log shows of damage before SQLite opens it. SQLite takes a log whose header or
// frames do not add up for one that a crash cut short, and drops what it cannot use without a
// word, so a damaged log would lose committed transactions unnoticed.
#pragma once

#include <string_view>

namespace sqlitedb {

// False when `log` (the whole content of a "-wal" file) has a header that is not one, a length that
// is not a whole number of frames, or a frame of the current generation whose checksum fails while
// another follows it, or that follows one of an earlier generation. What a process that ended in
// the middle of writing a frame leaves is sound. An empty log is sound.
bool isSoundWriteAheadLog(std::string_view log);

}  // namespace sqlitedb
