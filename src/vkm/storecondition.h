// Why a store file does not open. The cipher has no integrity check, so damage is told by what no
// key changes: the shape of the file, and the first block, which under the store's own key is
// always the same.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vkm {

enum class StoreCondition { Opens, WrongKey, Damaged };

// `buffer` receives the plain store buffer when the file opens under `key`. Anything but a regular
// file at `path`, a symbolic link among them, is damage.
StoreCondition examineStoreFile(const std::string& path, std::string_view key, std::string& buffer);

// The same as a code: kOk, `wrongKey` (the caller's code for a key that is not the store's), or
// kErrBadStore, which is logged.
int openStoreFile(const std::string& path, std::string_view key, std::string& buffer, int wrongKey);

// Whether a copy of a store may take the store's place: a plain file (never a link) of a store's
// size and shape, which random, cut or emptied bytes are not, and when it opens under `key`, one
// whose records add up, whose unused bytes are zero and whose nodes match the header's digest.
// Under another key or without one, nothing more can be seen.
bool isWholeStoreFile(const std::string& path, const std::optional<std::string>& key);

}  // namespace vkm
