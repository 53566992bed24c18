#include "business/upload/filetransfer.h"
#include "business/upload/stagedfile.h"
#include "business/upload/tfilenetmanager.h"
#include "business/upload/tzipcommon.h"
#include "common/files.h"
#include "http/requestheaders.h"

namespace lvrx {
namespace {

using Text = TFileNetManager::Text;

// Where a file goes when the caller names no target: the engine's own folder.
StagedFile::Access accessFor(Text target) {
  return target.empty() ? StagedFile::Access::Private : StagedFile::Access::Umask;
}

// Puts the whole file at `destination`, unpacked if there is a password, or leaves it untouched.
TError fetch(FileTransfer& transfer, krel::HeaderLines headers, Text destination, Text password,
             StagedFile::Access access, std::string& entryName) {
  StagedFile received(destination, access);
  const TError error = transfer.download(std::move(headers), received.path());
  if (error.code != kOk) return error;
  if (password.empty())
    return received.commit() ? TError() : TError(kErrFailed, "save file failure");
  const bool unpacked = unZlibFile(received.path(), destination, password, entryName, access);
  return unpacked ? TError() : TError(kErrFailed, "unzip file failure");
}

// Gives the file the extension of `entryName` if it can, and answers where it is then.
std::string adoptExtension(Text path, Text entryName) {
  std::string folder, base, extension;
  splitPath(entryName, folder, base, extension);
  const std::string longer = path + "." + extension;
  return !extension.empty() && moveFile(path, longer) ? longer : path;
}

}  // namespace

void TFileNetManager::downloadFileJob(FileTransfer& transfer, Text password, Text target,
                                      bool keepExtension) {
  if (transfer.key().empty()) return transfer.notifyFailure(inputError());
  const std::string destination = target.empty() ? cachePathOfUrl(transfer.key()) : target;
  if (fileExists(destination)) return transfer.notifyDownloadSuccess(destination);

  std::string entryName;
  const TError error =
      fetch(transfer, krel::appHeaders(), destination, password, accessFor(target), entryName);
  if (error.code != kOk) return transfer.notifyFailure(error);
  transfer.notifyDownloadSuccess(
      target.empty() && keepExtension ? adoptExtension(destination, entryName) : destination);
}

void TFileNetManager::forceDownloadJob(FileTransfer& transfer, Text target, bool force) {
  if (transfer.key().empty()) return transfer.notifyFailure(inputError());
  const std::string destination = target.empty() ? cachePathOfUrl(transfer.key()) : target;
  if (!force && fileExists(destination)) return transfer.notifyDownloadSuccess(destination);

  std::string noEntry;
  const TError error =
      fetch(transfer, {}, destination, /*password=*/"", accessFor(target), noEntry);
  if (error.code != kOk) return transfer.notifyFailure(error);
  transfer.notifyDownloadSuccess(destination);
}

}  // namespace lvrx
