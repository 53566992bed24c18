// What a write-ahead log shows of damage before SQLite opens it. SQLite takes a log whose header or
// frames do not add up for one that a crash cut short, and drops what it cannot use without a
// word, so a damaged log would lose committed transactions unnoticed.
#pragma once

#include <string_view>

namespace sqlitedb {

// False when `log` (the whole content of a "-wal" file) has a header that is not one, a length that
// is not a whole number of frames, or a frame of the current generation whose checksum fails or
// whose salts are not the log's, while the last frame of a committed transaction of this generation
// follows it. Frames that no commit follows, as a rollback or a process that ended in the middle
// of writing leaves them, are sound. An empty log is sound.
bool isSoundWriteAheadLog(std::string_view log);

}  // namespace sqlitedb
