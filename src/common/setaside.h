// The one way the engine keeps a damaged file of its folder: beside it, under its name followed by
// ".damaged-" and the time in microseconds since 1970, which sorts by time and is for the user
// alone to read. A symbolic link is never kept, since whoever opened a copy would follow it: it is
// removed, and what it leads to is left as it is. Nothing here logs; callers say what was done.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lvrx {

// A free name for a copy of `path`: neither it nor it followed by any of `suffixes` exists.
// Empty when none is free.
std::string damagedCopyName(const std::string& path, std::span<const std::string_view> suffixes);

// What setAsideAsDamaged() did with an entry.
struct SetAside {
  std::string copy;      // Where the entry is kept now; empty for a link, which is removed.
  std::string linkText;  // What a removed link led to.

  explicit operator bool() const { return !copy.empty() || !linkText.empty(); }
  // "kept as COPY", or "a link to TEXT, removed".
  std::string describe() const;
  // Puts the entry back at `path`: the copy, or a link with the same text.
  bool undo(const std::string& path) const;
};

// Sets whatever is at `path`, a file or a directory, aside on its own, or removes the link there.
// Returns false-ish when nothing could be moved or removed; the folder is synced.
SetAside setAsideAsDamaged(const std::string& path);

// Sets the regular file `path` aside together with those of its companions, `path` followed by
// one of `suffixes`, that exist, all under one copy name with the same suffixes, so that a tool
// opens the copy as the files were. Every file has its new name before any loses its old one: a
// failure puts each back, and a kill leaves them in place or the whole copy made. The caller sets
// aside first whatever of them is not a regular file. The copy's name, or empty when the files
// are all as they were.
std::string setAsideTogether(const std::string& path, std::span<const std::string_view> suffixes);

}  // namespace lvrx
