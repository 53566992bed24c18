/*
 * Writes a user's store to a backup file and brings it back. A backup is a BackupHeader record in
 * the clear, followed by the store's plain contents encrypted under a backup key. Both ways of
 * restoring pass through readCheckedBackup before the present store is touched, and then through
 * writeRestoredStore, which writes the contents under the login key. vkmGetBkCFS and vkmRestoreCFS
 * lock the library mutex; restoreOverDamagedStore and readBackupPublicKey expect it to be held.
 */
#include <utility>

#include "alg/aes.h"
#include "alg/base64.h"
#include "common/files.h"
#include "common/setaside.h"
#include "common/text.h"
#include "vkm/backupheader.h"
#include "vkm/library.h"
#include "vkm/safefile.h"
#include "vkm/storecondition.h"
#include "vkm/storelist.h"
#include "vkm/vkst.h"

namespace vkm {

int vkst::vkmGetBkCFS(std::string& backupPath, std::string_view rk, std::string_view tip) {
  const std::lock_guard lock(library().mutex);
  BackupHeader header{.time = nowMicros()};
  // A field of kSize bytes takes at most kSize - 1 characters: were it 64, a tip of 63 would pass
  // and one of 64 be refused. A long tip or uid is refused, while a long description is cut to fit
  // below.
  if (tip.size() >= header.tip.kSize) return fail(kErrTipTooLong, "tip is too long!!");
  if (uid_.size() >= header.uid.kSize) return fail(kErrNoStore, "uid is invalid!!");
  if (!rk.empty()) return fail(kErrRestoreKey, "rk is invalid!!");

  std::string buffer;
  // Conditions of this form leave on any nonzero code, so they depend on kOk being 0.
  if (const int code = readOwnStore(buffer)) return code;
  std::string description;
  if (getStoreDescription(buffer, description) != kOk) return fail(kErrNoDescription);

  header.uid.assign(uid_);
  header.tip.assign(tip);
  // Stored unencrypted because readBackup needs the version to derive the backup key before it can
  // decrypt anything.
  header.version.assign(kFormatVersion);
  header.description.assign(description.substr(0, header.description.kSize - 1));
  header.magic.assign(kStoreMagic);
  return writeBackup(bytesOfRecord(header), buffer, backupPath);
}

// Reads the file again under a login key fresh from the callback, instead of serializing keyInfo_.
// The buffer is assigned only on success.
int vkst::readOwnStore(std::string& buffer) const {
  std::string key;
  if (const int code = getSafeCode(key, _CPwd::LoginKey)) {
    return fail(code, "get login key failed!!");
  }
  if (!lvrx::fileExists(path_)) return kErrNoStore;
  auto plain = readStoreFile(path_, key);
  if (!plain) return fail(kErrBackupSource);
  buffer = std::move(*plain);
  return kOk;
}

int vkst::writeBackup(std::string_view header, std::string_view buffer,
                      std::string& backupPath) const {
  std::string key;
  // This version must be the one put in the header, since a restore derives its key from the
  // header's text.
  if (const int code = getSafeCode(key, _CPwd::BackupKey, kFormatVersion)) {
    return fail(code, "get safe key failed!!");
  }
  std::string payload;
  if (const int code = aes_encryptData(buffer, payload, key, {}, AesMode::Ecb)) {
    return fail(code, "vkm encode data failed!!!,code", code);
  }
  // A new GUID in the name keeps backups in the same folder from overwriting one another.
  const std::string path = storeFilePath(lvrx::toLower(newGuidText()) + "_s", folder_);
  if (!lvrx::writeFileAtomically(path, std::string(header) + payload)) return fail(kErrWriteFailed);
  // Set only once the file is written, so a failure leaves the caller's string alone.
  backupPath = path;
  vkmlog::log("vkm get bk success!!!,code", kOk);
  return kOk;
}

int vkst::vkmRestoreCFS(const std::string& backupPath, std::string_view rk) {
  const std::lock_guard lock(library().mutex);
  vkmlog::log("vkmRestoreCFS,file path:", backupPath);
  if (!rk.empty()) return fail(kErrRestoreKey, "rk AU info is invalid!!");

  std::string buffer;
  KeyInfo restored;
  if (const int code = readCheckedBackup(backupPath, buffer, restored)) return code;
  return writeRestoredStore(buffer);
}

int vkst::restoreOverDamagedStore(const std::string& backupPath) {
  vkmlog::log("vkmRestoreCFS over a damaged store,file path:", backupPath);
  std::string buffer;
  KeyInfo restored;
  if (const int code = readCheckedBackup(backupPath, buffer, restored)) return code;
  std::string key;
  if (getSafeCode(key, _CPwd::LoginKey) != kOk) return fail(kErrStoreLocked);
  // The backup has been checked and the login key obtained by now, so a bad backup, a missing
  // password or a healthy store ends the restore before the file is moved.
  if (!isDamaged(key)) return fail(kErrNoStore, "the store is not damaged:", path_);
  const lvrx::SetAside aside = lvrx::setAsideAsDamaged(path_);
  if (!aside) return fail(kErrWriteFailed, "cannot move aside:", path_);
  if (const int code = writeRestoredStore(buffer)) {
    aside.undo(path_);
    return code;
  }
  vkmlog::log("the damaged store of ", uid_, " is ", aside.describe());
  return kOk;
}

// A wrong key says nothing about the file, so it counts as undamaged. A file that opens is judged
// again by its contents, which are read into a scratch KeyInfo to leave keyInfo_ alone.
bool vkst::isDamaged(std::string_view key) const {
  std::string buffer;
  KeyInfo unused;
  switch (examineStoreFile(path_, key, buffer)) {
    case StoreCondition::Opens:
      return isDamagedStoreCode(readKeyInfo(buffer, storeName_, unused));
    case StoreCondition::WrongKey:
      return false;
    case StoreCondition::Damaged:
      break;
  }
  return true;
}

int vkst::readBackupPublicKey(const std::string& backupPath, std::string& publicKey) const {
  std::string buffer;
  KeyInfo restored;
  if (const int code = readCheckedBackup(backupPath, buffer, restored)) return code;
  publicKey = base64ToBase64Url(restored.texts.publicKey);
  return kOk;
}

int vkst::readCheckedBackup(const std::string& backupPath, std::string& buffer,
                            KeyInfo& restored) const {
  if (const int code = readBackup(backupPath, buffer)) return code;
  // The cipher does not notice damage, and the store about to be replaced may be the last good
  // copy.
  if (readKeyInfo(buffer, storeName_, restored) != kOk || !restored.isConsistent()) {
    return fail(kErrBadStore, "vkm back file is invalid!!path:", backupPath);
  }
  return kOk;
}

int vkst::writeRestoredStore(std::string_view buffer) {
  std::string key;
  if (getSafeCode(key, _CPwd::LoginKey) != kOk) return fail(kErrStoreLocked);
  if (!normalTosafe(buffer, path_, key)) {
    return fail(kErrWriteFailed, "vkm normal to safe failed !!");
  }
  listStore(folder_, uid_);
  // Comes after the write, so a failed restore keeps the registered instance. This object's own
  // keyInfo_ still holds the earlier keys.
  library().instances.erase(uid_);
  vkmlog::log("vkm restore bk success!!!,code", kOk);
  return kOk;
}

int vkst::readBackup(const std::string& backupPath, std::string& buffer) const {
  if (!backupPath.ends_with(kStoreExtension) || !lvrx::fileExists(backupPath)) {
    return fail(kErrBadStore, "vkm back file is invalid!!path:", backupPath);
  }
  // An unreadable file becomes empty text and is turned away by the size check, which also
  // guarantees that a whole header can be read.
  const std::string file = lvrx::readFile(backupPath).value_or("");
  if (file.size() < sizeof(BackupHeader)) {
    return fail(kErrNoStore, "vkm read file failed!!path:", backupPath);
  }
  const auto header = recordFrom<BackupHeader>(file);
  std::string key;
  if (getSafeCode(key, _CPwd::BackupKey, header.version.text()) != kOk) return fail(kErrBackupKey);
  if (aes_decryptData(file.substr(sizeof header), buffer, key, {}, AesMode::Ecb) != kOk) {
    return fail(kErrBackupKey, "aes_decypt failed!!safekey:");
  }
  // Decryption under a wrong key can end without an error, so the magic at the start of the plain
  // text is what confirms the key.
  if (!buffer.starts_with(kStoreMagic))
    return fail(kErrBackupKey, "safe key is invalid !!safekey:");
  return kOk;
}

}  // namespace vkm
