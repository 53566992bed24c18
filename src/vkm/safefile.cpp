/*
 * Encrypts plain buffers into files and reads them back. Writing goes through normalTosafe, which
 * createSafeFile points at a draft first; reading goes through safeTonormal, to which
 * readStoreFile adds a check of the content. Failures are reported as false or an empty optional,
 * with the cause at most in the log.
 */
#include "vkm/safefile.h"

#include "alg/aes.h"
#include "common/files.h"
#include "vkm/cfsformat.h"
#include "vkm/vkmlog.h"

namespace vkm {
namespace {

// Tests nothing but the length, and logs the length rather than the key.
bool isStrong(std::string_view key, std::string_view operation) {
  if (key.size() == kAes256KeySize) return true;
  vkmlog::log(operation, " WARNING the key is not strong :", key.size());
  return false;
}

}  // namespace

bool normalTosafe(std::string_view buffer, const std::string& path, std::string_view key) {
  if (buffer.empty() || !isStrong(key, "normalTosafe")) return false;
  std::string ciphertext;
  if (const int code = aes_encryptData(buffer, ciphertext, key, {}, AesMode::Ecb)) {
    vkmlog::log("encrypt failed!!errCode :", code);
    return false;
  }
  return lvrx::writeFileAtomically(path, ciphertext);
}

bool createSafeFile(std::string_view buffer, const std::string& path, std::string_view key) {
  // The draft lies beside its target under a fresh name, so the move stays within one directory
  // and `path` never shows a half-written file.
  const std::string draft = path + "." + newGuidText();
  if (!normalTosafe(buffer, draft, key)) return false;
  if (!lvrx::moveFile(draft, path)) {
    lvrx::removeFile(draft);
    return false;
  }
  // Makes the new directory entry last through a crash, not just the file's content.
  lvrx::syncDirectoryOf(path);
  return true;
}

std::optional<std::string> safeTonormal(const std::string& path, std::string_view key) {
  // A missing, an unreadable and an empty file all end up as the same failure.
  const std::string ciphertext = lvrx::readFile(path).value_or("");
  if (ciphertext.empty()) {
    vkmlog::log("read safe file failed!!file:", path, " ,len:0");
    return std::nullopt;
  }
  if (!isStrong(key, "safeTonormal")) return std::nullopt;
  std::string buffer;
  if (const int code = aes_decryptData(ciphertext, buffer, key, {}, AesMode::Ecb)) {
    vkmlog::log("decrypt failed!!errCode :", code, ' ', ciphertext.size(), ' ', ciphertext.size());
    return std::nullopt;
  }
  return buffer;
}

std::optional<std::string> readStoreFile(const std::string& path, std::string_view key) {
  auto buffer = safeTonormal(path, key);
  // Random bytes end in valid padding about once in 256 times, so the magic is what turns away
  // most of the garbage that a wrong key lets through.
  if (buffer && !buffer->starts_with(kStoreMagic)) buffer.reset();
  return buffer;
}

}  // namespace vkm
