/*
 * Exports a key store to a backup file, restores it elsewhere and checks that damaged, foreign or
 * misnamed backups change nothing. Altered backups are made by decrypting the payload of a pinned
 * file with the openssl tool, editing it and encrypting it again behind the same header. `restore`
 * writes such content to a file and feeds it to the store of a user, opening that store first if
 * need be.
 */
#include <gmock/gmock.h>

#include "support/judges.h"
#include "vkm/fixtures.h"

namespace vkm {
namespace {

using lvrx::test::openssl;

// The header is in the clear and everything after it is encrypted, so a test can change the
// version text in place.
constexpr size_t kHeaderSize = 600;
constexpr size_t kVersionOffset = 208;

std::string plainStoreOf(const std::string& backup) {
  return openssl({"enc", "-d", "-aes-256-ecb", "-K", kAdaBackupKey}, backup.substr(kHeaderSize));
}

// Reuses the pinned header unchanged; a caller that needs another version has to patch the result
// itself.
std::string backupOf(const std::string& plainStore, const std::string& key = kAdaBackupKey) {
  return fixture("backup.cfs").substr(0, kHeaderSize) +
         openssl({"enc", "-aes-256-ecb", "-K", key}, plainStore);
}

class Backup : public KeyStoreTest {
 protected:
  int restore(const std::string& content, const std::string& uid = kAda) {
    return initVKMSDK(uid, kKeyTypeP521)->vkmRestoreCFS(folder.write("backup.cfs", content));
  }
};

TEST_F(Backup, CarriesTheKeysToAnotherFolderAndLoginKey) {
  std::string envelope, path, text;
  const auto store = initVKMSDK(kAda, kKeyTypeP521, "laptop");
  ASSERT_EQ(store->vkmAsyEncrypt(kKeyTypeP521, "old message", envelope), kOk);
  // The longest description that is accepted; 128 characters are refused in a later test.
  const std::string tip(127, 't');
  ASSERT_EQ(store->vkmGetBkCFS(path, tip), kOk);
  EXPECT_THAT(path, testing::MatchesRegex(".*/[0-9a-f]{32}_s\\.cfs"));
  // The payload has to decrypt to a whole store: 2152 + 9 * 4264 = 40528 bytes.
  EXPECT_EQ(plainStoreOf(lvrx::readFile(path).value()).size(), nodeOffset(kNodeCount));
  std::map<std::string, BackupFileInfo> infos;
  vkmGetBackFileInfo({path}, infos);
  EXPECT_THAT(infos[path], testing::FieldsAre(kAda, "1.0.3", tip, "laptop", testing::Gt(0)));

  releaseVKMSDK(kAda);
  ASSERT_EQ(vkmSetFolder(folder.file("elsewhere")), kOk);
  // The backup has to open without the login key under which it was made, and the restored store
  // then works under the new one.
  folder.loginKey = "another login key";
  ASSERT_EQ(initVKMSDK(kAda, kKeyTypeP521)->vkmRestoreCFS(path), kOk);
  EXPECT_EQ(findVKMSDK(kAda)->vkmAsyDecrypt(kKeyTypeP521, envelope, text), kOk);
  EXPECT_EQ(text, "old message");
}

TEST_F(Backup, RestoresThePinnedFileInBothVersions) {
  const std::string current = fixture("backup.cfs");
  // Version 1.0.2 derives another backup key, so both the encryption and the five version
  // characters in the header have to change together.
  const std::string old =
      backupOf(plainStoreOf(current), kAdaOldBackupKey).replace(kVersionOffset, 5, "1.0.2");
  for (const std::string& backup : {current, old}) {
    EXPECT_EQ(restore(backup), kOk);
    EXPECT_EQ(folder.publicKeyOf(kAda), kAdaPublicKey);
    // Lets the second restore begin with a newly opened store instead of the one just restored.
    releaseVKMSDK(kAda);
  }
}

TEST_F(Backup, AFailedRestoreLeavesTheStoreAsItWas) {
  const auto store = initVKMSDK(kAda, kKeyTypeP521);
  const std::string before = folder.read(kAdaStoreFile);
  const std::string good = fixture("backup.cfs");
  // In ECB mode one changed bit garbles its whole 16-byte block and no other. Offset 20 in the
  // data of kR1, for example, is byte 21368 of the payload, so the block from 21360 spoils data
  // bytes 12 to 27.
  const auto flipped = [&](size_t offset) {
    std::string damaged = good;
    damaged[kHeaderSize + offset] ^= 1;
    return damaged;
  };
  // Changes exactly the given bytes and encrypts again, so the payload still decrypts properly and
  // only the checks on its content can refuse it.
  const auto edited = [&](size_t offset, const std::string& bytes) {
    return backupOf(plainStoreOf(good).replace(offset, bytes.size(), bytes));
  };
  const std::string otherKey = folder.publicKeyOf("bob", kKeyTypeSecp256k1);
  // Damage that hits the padding, the magic or the version reads as a wrong backup key; a payload
  // that decrypts but contradicts itself is a bad store.
  const struct {
    const char* what;
    std::string content;
    int code;
  } cases[] = {
      {"cut in the header", good.substr(0, kHeaderSize - 1), kErrNoStore},
      {"cut in the payload", good.substr(0, good.size() - 16), kErrBackupKey},
      {"no version", std::string(good).replace(kVersionOffset, 1, 1, '\0'), kErrBackupKey},
      {"damaged magic", flipped(0), kErrBackupKey},
      {"damaged node count", flipped(2144), kErrBadStore},
      {"damaged private key", flipped(nodeOffset(kR1) + kDataOffset + 20), kErrBadStore},
      {"damaged public key", flipped(nodeOffset(kPublicKey) + kDataOffset + 60), kErrBadStore},
      {"changed scalar", edited(nodeOffset(kR1) + kDataOffset + 44, "AA"), kErrBadStore},
      {"another's public key", edited(nodeOffset(kPublicKey) + kDataOffset, otherKey),
       kErrBadStore},
      {"type of another curve", edited(nodeOffset(kType) + kDataOffset, "0"), kErrBadStore},
  };
  for (const auto& [what, content, code] : cases) EXPECT_EQ(restore(content), code) << what;

  EXPECT_EQ(restore(good, "bob"), kErrBackupKey);
  // The content is good here, but the extension is expected in lower case.
  EXPECT_EQ(store->vkmRestoreCFS(folder.write("upper.CFS", good)), kErrBadStore);
  EXPECT_EQ(store->vkmRestoreCFS(folder.file("missing.cfs")), kErrBadStore);
  EXPECT_EQ(store->vkmRestoreCFS(folder.write("good.cfs", good), "rk"), kErrRestoreKey);
  // Changed last, because every restore after it would fail with this code.
  folder.backupKey = "Backup-key-of-the-test";
  EXPECT_EQ(restore(good), kErrBackupKey);

  EXPECT_TRUE(folder.read(kAdaStoreFile) == before);
  // The failures must not replace the open store object either.
  EXPECT_EQ(findVKMSDK(kAda), store);
}

TEST_F(Backup, RefusesWhatItCannotWriteFaithfully) {
  const auto store = initVKMSDK(kAda, kKeyTypeP521);
  std::string path;
  EXPECT_EQ(store->vkmGetBkCFS(path, std::string(128, 't')), kErrTipTooLong);
  EXPECT_EQ(store->vkmGetBkCFS(path, "rk", "tip"), kErrRestoreKey);
  // A user id of 64 characters can open a store but cannot be backed up.
  EXPECT_EQ(initVKMSDK(std::string(64, 'u'), kKeyTypeP521)->vkmGetBkCFS(path, ""), kErrNoStore);
  folder.backupKey = "four";
  EXPECT_EQ(store->vkmGetBkCFS(path, ""), kErrBadKeyText);
  folder.loginKey = "not the store's";
  EXPECT_EQ(store->vkmGetBkCFS(path, ""), kErrBackupSource);

  // The folder vanishes between reading the store and writing the backup.
  folder.loginKey = "for a new store";
  const auto doomed = initVKMSDK("bob", kKeyTypeP521);
  // The backup key is asked for after the store has been read, so removing the folder at that
  // moment makes only the final write fail.
  vkmSetPasswordCallback([&](const std::string&, int64_t challenge, std::string& key, _CPwd kind) {
    if (kind == _CPwd::BackupKey) lvrx::removeDirectory(folder.path());
    key = folder.loginKey;
    return challenge;
  });
  EXPECT_EQ(doomed->vkmGetBkCFS(path, ""), kErrWriteFailed);
  // No call in this test succeeded, so none may have set the path.
  EXPECT_EQ(path, "");
}

TEST_F(Backup, ListsOnlyBackupsAndBoundsTheirTexts) {
  const std::string pinned = folder.write("pinned", fixture("backup.cfs"));
  // The magic stands where a backup has it, but the texts before it have no terminating zero.
  // Reading them has to stop at 64 characters instead of running on.
  const std::string hostile = folder.write("hostile", std::string(568, 'x') += kStoreMagic);
  std::map<std::string, BackupFileInfo> infos;
  vkmGetBackFileInfo({pinned, hostile, folder.write("store", fixture("store.cfs")),
                      folder.write("empty", ""), folder.path(), folder.file("missing"), ""},
                     infos);
  EXPECT_EQ(infos.size(), 2u);
  EXPECT_THAT(infos[pinned],
              testing::FieldsAre(kAda, "1.0.3", "before the move", "laptop", 1700000001000000));
  EXPECT_EQ(infos[hostile].uid, std::string(64, 'x'));
  EXPECT_EQ(infos[hostile].description, std::string(64, 'x'));
}

}  // namespace
}  // namespace vkm
