// The user ids whose stores lie in the folder, so that a new login key reaches the stores that no
// account refers to: a store's file name is a digest and cannot be read back to its user id. The
// list is plain text, one id a line; ids are not secret. Callers hold the library's mutex.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vkm {

inline constexpr std::string_view kStoreListName = "stores.list";

// The listed ids whose store file still exists. A missing or damaged list yields fewer, never an
// error.
std::vector<std::string> listedStores(const std::string& folder);

// Adds `uid` once the store file exists, and removes it once the file is gone. A failed write is
// only logged: the list never decides whether a store opens.
void listStore(const std::string& folder, const std::string& uid);
void unlistStore(const std::string& folder, const std::string& uid);

}  // namespace vkm
