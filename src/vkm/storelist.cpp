#include "vkm/storelist.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "common/files.h"
#include "common/text.h"
#include "vkm/cfsformat.h"
#include "vkm/vkmlog.h"

namespace vkm {
namespace {

constexpr char kSeparator = '\n';

std::string listPath(const std::string& folder) {
  return folder + "/" + std::string(kStoreListName);
}

bool hasStoreFile(const std::string& folder, const std::string& uid) {
  return !uid.empty() && lvrx::fileExists(storeFilePath(storeNameOf(uid), folder));
}

void writeList(const std::string& folder, const std::vector<std::string>& uids) {
  std::string text;
  for (const std::string& uid : uids) text += uid + kSeparator;
  if (!lvrx::writeFileAtomically(listPath(folder), text)) {
    vkmlog::log("cannot write the list of stores in ", folder);
  }
}

}  // namespace

std::vector<std::string> listedStores(const std::string& folder) {
  std::vector<std::string> uids;
  // A link could lead to any file; the next write puts a list in its place.
  const std::string path = listPath(folder);
  const std::string text = lvrx::isOtherThanFile(path) ? "" : lvrx::readFile(path).value_or("");
  for (std::string& uid : lvrx::splitString(text, kSeparator)) {
    if (hasStoreFile(folder, uid) && std::ranges::find(uids, uid) == uids.end()) {
      uids.push_back(std::move(uid));
    }
  }
  return uids;
}

void listStore(const std::string& folder, const std::string& uid) {
  // An id that holds the separator cannot be listed; its store is left to the accounts.
  if (uid.find(kSeparator) != std::string::npos || !hasStoreFile(folder, uid)) return;
  std::vector<std::string> uids = listedStores(folder);
  if (std::ranges::find(uids, uid) != uids.end()) return;
  uids.push_back(uid);
  writeList(folder, uids);
}

void unlistStore(const std::string& folder, const std::string& uid) {
  if (hasStoreFile(folder, uid)) return;
  std::vector<std::string> uids = listedStores(folder);  // No longer holds `uid`.
  writeList(folder, uids);
}

}  // namespace vkm
