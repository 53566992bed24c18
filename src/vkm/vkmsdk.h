// The security library: an encrypted key store for each user id, and the operations on its keys.
//
// Call vkmSetPasswordCallback and vkmSetFolder first (in that order, so that the folder can settle
// an interrupted reset of the login key with the app's key), then take stores from initVKMSDK. Any
// thread may call anything. An int result is kOk or a code of alg/errors.h; outputs are written
// only on success. Strings carry arbitrary bytes. Public keys, envelopes and signatures are
// base64url text without padding; keys are accepted in standard base64 too.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "alg/errors.h"

namespace vkm {

// Key types, the "encrypt method" of the client settings. They arrive as numbers from outside;
// any other value gives kErrUnsupportedType.
inline constexpr int kKeyTypeP521 = 0;       // ECIES; ECDSA over SHA-256.
inline constexpr int kKeyTypeSecp256k1 = 3;  // ECIES; ECDSA over SM3.

// The only symmetric type.
inline constexpr int kSymmetricAes = 1;

// One user's open key store. Its keys stay usable for as long as it is held, even after a release
// or a restore.
class IVKMSDK {
 public:
  virtual ~IVKMSDK() = default;

  // `createdTime` is decimal microseconds since 1970.
  virtual int vkmGetPublicKey(std::string& publicKey, std::string& createdTime) const = 0;

  // The type of the store's key pair: the one that its envelopes are opened with.
  virtual int vkmGetKeyType() const = 0;

  // Seals for, and opens with, the store's own key. Empty data cannot be sealed.
  virtual int vkmAsyEncrypt(int keyType, std::string_view data, std::string& envelope) const = 0;
  virtual int vkmAsyDecrypt(int keyType, std::string_view envelope, std::string& data) const = 0;

  virtual int vkmSignature(std::string_view data, std::string& signature) const = 0;

  // kOk only for a valid signature. Without `publicKey` the store's own is used; an empty one is
  // kErrInvalidKey. The algorithm is always that of this store's key type.
  virtual int vkmVerifySignature(std::string_view data, std::string_view signature,
                                 std::optional<std::string_view> publicKey = {}) const = 0;

  // Writes a backup, encrypted under the backup key, to a new file in the store folder. `tip`
  // (at most 127 bytes) is kept in the clear. A restore key `rk` is refused with kErrRestoreKey.
  virtual int vkmGetBkCFS(std::string& backupPath, std::string_view rk, std::string_view tip) = 0;
  int vkmGetBkCFS(std::string& backupPath, std::string_view tip) {
    return vkmGetBkCFS(backupPath, {}, tip);
  }

  // Replaces the store file with the backup's, or leaves it untouched on failure. This instance
  // keeps its old keys: call initVKMSDK again for the restored ones.
  virtual int vkmRestoreCFS(const std::string& backupPath, std::string_view rk) = 0;
  int vkmRestoreCFS(const std::string& backupPath) { return vkmRestoreCFS(backupPath, {}); }

  // kOk if `loginKey` opens the store file.
  virtual int vkmCheckLoginKey(std::string_view loginKey) const = 0;

  int vkmReserved() const { return kOk; }
};

enum class _CPwd {
  LoginKey = 0,   // 6 to 64 bytes; protects the store files.
  BackupKey = 1,  // 5 to 64 bytes; protects the user's backups.
};

// Fills `key` and returns `challenge`; any other result is a refusal. It runs under the library's
// mutex and must not call back into the library.
using PasswordCallback =
    std::function<int64_t(std::string uid, int64_t challenge, std::string& key, _CPwd kind)>;

// Creates the folder of the stores and the library's log. kErrFolderInUse while a store is open.
int vkmSetFolder(const std::string& folder);
int vkmSetPasswordCallback(PasswordCallback callback);

// The code of the latest failure on any thread. A success never clears it.
int vkmGetLastError();

// The one instance of `uid`. If there is no store file, this CREATES one with a new key pair of
// `keyType` and the `description` (at most 63 bytes). Null on failure: see vkmGetLastError, which
// tells kErrStoreLocked (the login key does not open the file) from kErrBadStore or kErrBadNode
// (it is damaged: isDamagedStoreCode),
// and gives kErrWriteFailed in place of kErrStoreLocked while a reset of the login key that
// could not be settled leaves the stores under two keys.
// The shared public store is spare, as for initSpareVKMSDK.
std::shared_ptr<IVKMSDK> initVKMSDK(const std::string& uid, int keyType,
                                    const std::string& description = {});

// As initVKMSDK, for a store that holds no account's key. A damaged file is RENAMED to its name
// followed by ".damaged-" and the time in microseconds (a symbolic link is removed), and a new
// store takes its place; not when the login key opens none of the folder's other stores, which
// gives kErrStoreLocked.
std::shared_ptr<IVKMSDK> initSpareVKMSDK(const std::string& uid, int keyType);

// Like initVKMSDK, but only for a store that is open or on disk; otherwise null, with kErrNoStore.
// Use it whenever `uid` comes from the network.
std::shared_ptr<IVKMSDK> findVKMSDK(const std::string& uid);

// Restores a backup in the place of the store file of `uid` when that is damaged (kErrBadStore or
// kErrBadNode from initVKMSDK), whatever the login key. The damaged file is kept, renamed as
// initSpareVKMSDK does. Any other store is left alone, with kErrNoStore.
int vkmRestoreDamagedCFS(const std::string& uid, const std::string& backupPath);

// The public key, as vkmGetPublicKey gives it, of the backup at `backupPath` of the store of
// `uid`, which is neither opened nor changed. Fails as a restore of that backup would.
int vkmGetBackupPublicKey(const std::string& uid, const std::string& backupPath,
                          std::string& publicKey);

// Forgets the open store of `uid` and DELETES its file. An empty `uid` forgets the shared public
// store and deletes nothing.
void releaseVKMSDK(const std::string& uid);

// The user id of the shared public store.
std::string vkmPublicUid();

// Re-encrypts the stores of at most 50 users, all of them or none. Users without a store file are
// skipped; an empty `newKey` means the default login key of the settings. The stores that this
// library has opened in the folder count as named too, unless the old key does not open them.
bool vkmBatchResetLoginKey(const std::vector<std::string>& uids, std::string_view oldKey,
                           std::string_view newKey);

// The clear header of a backup file.
struct BackupFileInfo {
  std::string uid;
  std::string version;
  std::string tip;          // As given to vkmGetBkCFS.
  std::string description;  // As given when the store was created.
  int64_t time = 0;         // When the backup was made, in microseconds since 1970.
};

// Adds an entry, by path, for each of `paths` that is a backup.
void vkmGetBackFileInfo(const std::vector<std::string>& paths,
                        std::map<std::string, BackupFileInfo>& infos);

// Seals `data` for the holder of `publicKey`. Needs no store.
int vkmEncryptData(int keyType, std::string_view publicKey, std::string_view data,
                   std::string& envelope);

// As vkmEncryptData(), with the key type of the curve that `publicKey` is on: a peer's key need
// not be of the type of the own ones. A key on no supported curve fails as under P-521.
int vkmSealFor(std::string_view publicKey, std::string_view data, std::string& envelope);

// AES-CBC for group content, with a key of 16, 24 or 32 bytes and an IV derived from it. With
// `asText` the ciphertext is base64url text. Needs no store.
int vkmAesEncrypt(int symmetricType, std::string_view key, std::string_view data,
                  std::string& ciphertext, bool asText);
int vkmAesDecrypt(int symmetricType, std::string_view key, std::string_view ciphertext,
                  std::string& data, bool asText);

}  // namespace vkm
