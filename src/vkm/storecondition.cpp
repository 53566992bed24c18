#include "vkm/storecondition.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

#include "alg/aes.h"
#include "common/files.h"
#include "vkm/cfsformat.h"
#include "vkm/vkmlog.h"

namespace vkm {
namespace {

// Equal plain blocks give equal blocks in the file, and the header's reserved field alone spans 61
// blocks of zeros. Neither a zeroed file nor random bytes repeat a block this often with a unique
// first one.
constexpr size_t kMinRepeatedBlocks = 32;

// The magic and a header count of 1, little-endian, which every store begins with; then the block
// of zeros, which every store holds most often.
constexpr std::string_view kKnownPlainBlocks(
    "\xFF\xCD\xFE\xCDvkst\x01\0\0\0\0\0\0\0"
    "\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0",
    2 * kAesBlockSize);
static_assert(kKnownPlainBlocks.starts_with(kStoreMagic));

struct Shape {
  bool ofStore = false;
  std::string_view commonestBlock;
};

Shape shapeOf(std::string_view file) {
  if (file.empty() || file.size() % kAesBlockSize != 0) return {};
  std::unordered_map<std::string_view, size_t> counts;
  for (size_t offset = 0; offset < file.size(); offset += kAesBlockSize) {
    ++counts[file.substr(offset, kAesBlockSize)];
  }
  const auto commonest =
      std::ranges::max_element(counts, {}, [](const auto& entry) { return entry.second; });
  return {.ofStore =
              commonest->second >= kMinRepeatedBlocks && counts[file.substr(0, kAesBlockSize)] == 1,
          .commonestBlock = commonest->first};
}

// Either known block tells the key, so that damage to the other does not hide it.
bool isUnder(std::string_view file, const Shape& shape, std::string_view key) {
  std::string known;
  if (aes_encryptData(kKnownPlainBlocks, known, key, {}, AesMode::Ecb) != kOk) return false;
  const std::string_view first = std::string_view(known).substr(0, kAesBlockSize);
  const std::string_view zeros = std::string_view(known).substr(kAesBlockSize, kAesBlockSize);
  return file.starts_with(first) || shape.commonestBlock == zeros;
}

}  // namespace

bool isWholeStoreFile(const std::string& path, const std::optional<std::string>& key) {
  if (lvrx::isOtherThanFile(path) || !lvrx::isRegularFile(path)) return false;
  const std::string file = lvrx::readFile(path).value_or("");
  if (!isStoreFileSize(file.size()) || !shapeOf(file).ofStore) return false;
  std::string buffer;
  // Under another key only the shape can be seen.
  switch (key ? examineStoreFile(path, *key, buffer) : StoreCondition::WrongKey) {
    case StoreCondition::Opens:
      return isWholeCfs(buffer);
    case StoreCondition::WrongKey:
      return true;
    case StoreCondition::Damaged:
      break;
  }
  return false;
}

StoreCondition examineStoreFile(const std::string& path, std::string_view key,
                                std::string& buffer) {
  // A link could lead to any file, another store among them.
  if (lvrx::isOtherThanFile(path)) return StoreCondition::Damaged;
  const std::string file = lvrx::readFile(path).value_or("");
  const Shape shape = shapeOf(file);
  if (!shape.ofStore) return StoreCondition::Damaged;
  if (!isUnder(file, shape, key)) return StoreCondition::WrongKey;
  std::string plain;
  if (aes_decryptData(file, plain, key, {}, AesMode::Ecb) != kOk ||
      !plain.starts_with(kStoreMagic)) {
    return StoreCondition::Damaged;
  }
  buffer = std::move(plain);
  return StoreCondition::Opens;
}

int openStoreFile(const std::string& path, std::string_view key, std::string& buffer,
                  int wrongKey) {
  switch (examineStoreFile(path, key, buffer)) {
    case StoreCondition::Opens:
      return kOk;
    case StoreCondition::WrongKey:
      return wrongKey;
    case StoreCondition::Damaged:
      break;
  }
  vkmlog::log("the store file is damaged:", path);
  return kErrBadStore;
}

}  // namespace vkm
