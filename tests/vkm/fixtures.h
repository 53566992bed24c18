// The files in fixtures/ pin the formats, and were written by a separate implementation. They hold
// one secp256k1 store, with its node ".r2" encrypted, under the passwords of KeyStoreFolder. If a
// change makes them unreadable, it does the same to the users' keys.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "common/files.h"
#include "support/keystorefolder.h"
#include "support/sourcepath.h"

namespace vkm {

inline const std::string kAda = "ada@example.test";
inline const std::string kAdaPublicKey =
    "MFYwEAYHKoZIzj0CAQYFK4EEAAoDQgAEWpHpAkYAk4ByMYceB5rX-4ycWi4xq-yCduck3wjAvLTyxe3o-dKKFMSVvCvWoX"
    "MAns0TBHnxjqIoziKsG30wmA";
inline const std::string kAdaStoreFile = "28ae5bf8fa0cde12855e61ac303859cc.cfs";

// Her derived keys, in hexadecimal.
inline const std::string kAdaStoreKey =
    "9151d0a7ecec2d5b6abdf14790fec32922b1fb11e15e14024a6c4be1c0a8c13b";
inline const std::string kAdaBackupKey =
    "fa58677d9a40018b88fe3949f9402f7fb0c4f72e2024d3735e6b3df84c0da5a6";
inline const std::string kAdaOldBackupKey =  // Of version 1.0.2.
    "6d7e7f18cce78cefb80aa59804c47240547f44ac3a2c1df0b8b1eff039365b83";

// Where the nodes lie in a plain store, and the order in which they do.
enum NodeIndex { kRoot, kR4, kR3, kR2, kR1, kDescription, kType, kTime, kPublicKey, kNodeCount };
constexpr size_t nodeOffset(int index) { return 2152 + 4264 * static_cast<size_t>(index); }
inline constexpr size_t kNameOffset = 52;
inline constexpr size_t kDataLengthOffset = 2136;
inline constexpr size_t kDataOffset = 2140;

inline std::string fixture(const std::string& name) {
  return lvrx::readFile(lvrx::test::sourcePath("tests/vkm/fixtures/" + name)).value();
}

class KeyStoreTest : public testing::Test {
 protected:
  // The code with which the store of `uid` opens from its file.
  int reopen(const std::string& uid) {
    folder.forgetOpenStores();
    return findVKMSDK(uid) ? kOk : vkmGetLastError();
  }

  lvrx::test::KeyStoreFolder folder;
};

}  // namespace vkm
