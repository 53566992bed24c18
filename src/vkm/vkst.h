#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "vkm/keyinfo.h"
#include "vkm/vkmsdk.h"

namespace vkm {

struct NewStore {
  int keyType;
  std::string description;
  bool spare = false;  // Holds no account's key: a damaged file may be set aside.
};

// One user's store. The registry opens it before anybody else sees it; after that it is immutable.
class vkst final : public IVKMSDK {
 public:
  vkst(std::string uid, std::string folder);

  int vkmGetPublicKey(std::string& publicKey, std::string& createdTime) const override;
  int vkmAsyEncrypt(int keyType, std::string_view data, std::string& envelope) const override;
  int vkmAsyDecrypt(int keyType, std::string_view envelope, std::string& data) const override;
  int vkmSignature(std::string_view data, std::string& signature) const override;
  int vkmVerifySignature(std::string_view data, std::string_view signature,
                         std::optional<std::string_view> publicKey) const override;
  int vkmGetBkCFS(std::string& backupPath, std::string_view rk, std::string_view tip) override;
  int vkmRestoreCFS(const std::string& backupPath, std::string_view rk) override;
  int vkmCheckLoginKey(std::string_view loginKey) const override;
  int vkmGetKeyType() const override { return keyInfo_.type; }

  const std::string& path() const { return path_; }

  // The callers of the following hold the library's mutex, and decide on the last error.

  // Asks the password callback and derives the key. Only backup keys need a format `version`.
  int getSafeCode(std::string& key, _CPwd kind, std::string_view version = {}) const;

  // Loads the keys from the store file; given `toCreate`, makes new ones and writes the file.
  int vkmOpenCFS(std::string_view key, const std::optional<NewStore>& toCreate);

  // Deletes the store file.
  void removeCFS() const;

  // As vkmRestoreCFS, for a store that need not be open and whose file is damaged. That file is
  // renamed to its name followed by ".damaged-" and the time in microseconds (a symbolic link is
  // removed), and put back when the backup's keys cannot be written.
  int restoreOverDamagedStore(const std::string& backupPath);

  // The public key of a backup that a restore would take, in the form of vkmGetPublicKey.
  int readBackupPublicKey(const std::string& backupPath, std::string& publicKey) const;

 private:
  int createCfs(std::string_view key, const NewStore& store);

  // The steps of a backup and a restore. They set the last error.
  int readOwnStore(std::string& buffer) const;
  int writeBackup(std::string_view header, std::string_view buffer, std::string& backupPath) const;
  int readBackup(const std::string& backupPath, std::string& buffer) const;
  // A backup whose keys are whole and belong together.
  int readCheckedBackup(const std::string& backupPath, std::string& buffer,
                        KeyInfo& restored) const;
  int writeRestoredStore(std::string_view buffer);
  // Whether the store file is damaged, as far as `key` shows.
  bool isDamaged(std::string_view key) const;

  const std::string uid_;
  const std::string folder_;
  const std::string storeName_;
  const std::string path_;
  KeyInfo keyInfo_;
};

}  // namespace vkm
