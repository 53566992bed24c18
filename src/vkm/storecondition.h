// Why a store file does not open. The cipher has no integrity check, so damage is told by what no
// key changes: the shape of the file, and the first block, which under the store's own key is
// always the same.
#pragma once

#include <string>
#include <string_view>

namespace vkm {

enum class StoreCondition { Opens, WrongKey, Damaged };

// `buffer` receives the plain store buffer when the file opens under `key`.
StoreCondition examineStoreFile(const std::string& path, std::string_view key, std::string& buffer);

}  // namespace vkm
