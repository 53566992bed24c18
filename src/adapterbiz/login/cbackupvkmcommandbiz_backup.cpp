#include "adapterbiz/engine.h"
#include "adapterbiz/filehelpers.h"
#include "adapterbiz/json/resultjson.h"
#include "adapterbiz/login/cbackupvkmcommandbiz.h"
#include "adapterbiz/vkmbridge.h"
#include "chat/api/icontactmanager.h"
#include "chat/model/quarid.h"
#include "common/files.h"
#include "common/ids.h"
#include "common/json.h"
#include "common/scopeexit.h"
#include "common/settings.h"
#include "common/text.h"
#include "connect/packetsecurity.h"
#include "platform/codepage.h"
#include "tlog/log.h"

namespace lvrx {
namespace {

constexpr char kBackupExtension[] = "cfs";
constexpr int kBackupFileType = 1;

using BackupInfos = std::map<std::string, vkm::BackupFileInfo>;

BackupInfos readBackupInfos(const std::vector<std::string>& paths) {
  BackupInfos infos;
  vkm::vkmGetBackFileInfo(paths, infos);
  return infos;
}

// The address's store, whose backups `password` protects from now on. Null on failure.
std::shared_ptr<vkm::IVKMSDK> openStore(const std::string& address, const std::string& password) {
  vkm::vkmSetPasswordCallback(vkmPasswordCallback);
  setStoreKey(address, password);
  return vkm::initVKMSDK(address, vkm::kKeyTypeP521);
}

std::string makeBackupDescription(const std::string& address) {
  return styledJson(jsonObject({{"des", address}, {"type", std::to_string(kBackupFileType)}}));
}

std::string backupName(const std::string& address) { return address + "." + kBackupExtension; }

// A backup that is older than the store's key holds another key, perhaps its only copy, so it is
// copied to a free name beside `path`. False when that fails.
bool keepBackupOfEarlierKey(const vkm::IVKMSDK& store, const std::string& path) {
  std::string publicKey;
  std::string createdTime;
  store.vkmGetPublicKey(publicKey, createdTime);
  const BackupInfos earlier = readBackupInfos({path});
  if (earlier.empty() || earlier.at(path).time >= toInt64(createdTime)) return true;
  return copyFileTo("", path, getFileName(makeUniqueFilename(path))) == kOk;
}

// "<address>.cfs", or the "<address>(<number>).cfs" of a backup of an earlier key.
bool isBackupNameOf(std::string_view name, const std::string& address) {
  const std::string ending = std::string(".") + kBackupExtension;
  if (!name.starts_with(address) || !name.ends_with(ending)) return false;
  name = name.substr(address.size(), name.size() - address.size() - ending.size());
  if (name.empty()) return true;
  return name.size() > 2 && name.front() == '(' && name.back() == ')' &&
         name.find_first_not_of("0123456789", 1) == name.size() - 1;
}

// The temporary files of this address's backups into `folder` that were cut short. Each holds its
// keys, encrypted as a backup is.
void removeInterruptedBackups(const std::string& folder, const std::string& address) {
  constexpr size_t kTemporaryEnding = 7;  // "." and six characters.
  for (const std::string& name : fileNamesIn(folder)) {
    if (name.size() <= kTemporaryEnding) continue;
    const std::string_view target =
        std::string_view(name).substr(0, name.size() - kTemporaryEnding);
    if (isTemporaryFileOf(name, target) && isBackupNameOf(target, address)) {
      removeFile(joinPath(folder, name));
    }
  }
}

// An empty `folder` is the one of the key stores.
TError writeBackup(vkm::IVKMSDK& store, const std::string& address, const std::string& folder) {
  std::string written;
  const int code = store.vkmGetBkCFS(written, makeBackupDescription(address));
  LOG_INFO << "vkmGetBkCFS code = " << code;
  if (code != vkm::kOk) return {code, "Backup Failed"};
  LOG_INFO << "vkmGetBkCFS path: " << written;
  const ScopeExit removeIntermediate([&] { removeFile(written); });

  const std::string name = backupName(address);
  const std::string target = folder.empty() ? getFileDirectory(written) : folder;
  removeInterruptedBackups(target, address);
  if (!createDirectories(target) ||
      !keepBackupOfEarlierKey(store, ensureTrailingSeparator(target) + name) ||
      copyFileTo(target, written, name) != kOk) {
    return {vkm::kErrWriteFailed, "Backup Failed"};
  }
  return {kOk, localToUtf8(ensureTrailingSeparator(folder)) + name};
}

Answer backupVkm(const Request& request) {
  const std::string address = accountAddress(request.quarid());
  const std::string folder = utf8ToLocal(request.getStringParam("backUpPath"));
  if (getFileName(address) != address) return TError(vkm::kErrFolderOrUid, "backupVkm failed");

  // Opening makes a key pair where there is none, which must not take the place of a backup.
  const bool replaces =
      !folder.empty() && fileExists(ensureTrailingSeparator(folder) + backupName(address));
  if (replaces && !vkm::findVKMSDK(address)) return ownKeyStoreFailure("backupVkm failed");

  const auto store = openStore(address, request.getStringParam("pwd"));
  if (!store) return ownKeyStoreFailure("backupVkm failed");
  LOG_INFO << "backupVkm initVKMSDK path: " << folder << ", qurid: " << address;
  return writeBackup(*store, address, folder);
}

// False too when the service knows no key of the address.
bool serviceHasAnotherKey(const std::string& address, const std::string& publicKey) {
  QuaridPtr detail;
  contactManager().getQuridDetailFromServer(address, detail);
  return detail && !detail->pubKey.empty() && publicKey != detail->pubKey;
}

TError refuseRestore(const std::string& reason) {
  LOG_INFO << "restoreVkm " << reason << "!!!!!";
  return {kErrFailed, reason};
}

// The backup's key is checked before it replaces the store: a stale backup must not take the
// place of the key that the service knows.
TError checkRestoredKey(const std::string& address, const std::string& path) {
  if (!settings::kCheckRestoredKey.value()) return {};
  std::string publicKey;
  if (const int code = vkm::vkmGetBackupPublicKey(address, path, publicKey)) {
    return {code, "internal error"};
  }
  if (serviceHasAnotherKey(address, publicKey)) return {kErrKeyMismatch, "pubkey verify failed."};
  return {};
}

Answer restoreVkm(const Request& request) {
  const std::string path = utf8ToLocal(request.getStringParam("filePath"));
  const std::string address = accountAddress(request.quarid());
  if (path.empty()) return refuseRestore("path is null");
  if (address.empty()) return refuseRestore("qurid is null");

  const auto store = openStore(address, request.getStringParam("pwd"));
  if (!store && !vkm::isDamagedStoreCode(vkm::vkmGetLastError())) {
    return TError(vkm::vkmGetLastError(), "restoreVkm failed");
  }
  if (TError refused = checkRestoredKey(address, path); !refused.isSuccess()) return refused;
  // A damaged store is what a backup is for.
  if (const int code =
          store ? store->vkmRestoreCFS(path) : vkm::vkmRestoreDamagedCFS(address, path)) {
    return TError(code, "internal error");
  }
  return TError(kOk, address);
}

Answer vkmGetBackFileInfo(const Request& request) {
  const std::string path = utf8ToLocal(request.getStringParam("filePath"));
  const vkm::BackupFileInfo info = readBackupInfos({path})[path];
  if (info.uid.empty()) return TError(kErrFailed, "quarid is null");
  LOG_INFO << "vkmGetBackFileInfo qurid: " << info.uid << ", path: " << path;
  const Json::Value owner = jsonObject(
      {{"createdWhen", info.time}, {"filePath", localToUtf8(path)}, {"quarid", info.uid}});
  return TError(kOk, styledJson(owner));
}

Answer backFileInfoListJson(const std::vector<std::string>& paths) {
  if (paths.empty()) return TError();
  Json::Value list(Json::arrayValue);
  for (const auto& [localPath, info] : readBackupInfos(paths)) {
    const std::string path = localToUtf8(localPath);
    list.append(jsonObject({{"description", info.description},
                            {"fileType", kBackupFileType},
                            {"name", getFileName(path)},
                            {"uploadTime", info.time},
                            {"url", path}}));
  }
  return jsonObject({{"code", kOk}, {"infoList", list}});
}

Answer vkmGetBackFileInfos(const Request& request) {
  std::vector<std::string> paths;
  findFiles(utf8ToLocal(request.getStringParam("fileDir")), std::string("*.") + kBackupExtension,
            paths, /*withDirectory=*/true);
  return backFileInfoListJson(paths);
}

Answer vkmGetBackFileMulti(const Request& request) {
  std::vector<std::string> paths;
  for (const std::string& path : request.getStringArrayParam("filePaths")) {
    if (getFileExtension(path) == kBackupExtension) paths.push_back(utf8ToLocal(path));
  }
  return backFileInfoListJson(paths);
}

}  // namespace

CommandTable CBackupVkmCommandBiz::backupCommands() {
  return {
      {Command::backupVkm, backupVkm},
      {Command::restoreVkm, restoreVkm},
      {Command::vkmGetBackFileInfo, vkmGetBackFileInfo},
      {Command::vkmGetBackFileInfos, vkmGetBackFileInfos},
      {Command::vkmGetBackFileMulti, vkmGetBackFileMulti},
  };
}

}  // namespace lvrx
