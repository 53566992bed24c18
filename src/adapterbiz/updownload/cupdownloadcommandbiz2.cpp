#include "adapterbiz/updownload/cupdownloadcommandbiz2.h"

#include <filesystem>
#include <functional>

#include "adapterbiz/filehelpers.h"
#include "adapterbiz/json/resultjson.h"
#include "adapterbiz/listener/cqzfilelistener.h"
#include "adapterbiz/transfertasks.h"
#include "business/upload/tfilenetmanager.h"
#include "common/files.h"
#include "common/ids.h"
#include "common/json.h"
#include "platform/codepage.h"

namespace lvrx {
namespace {

using Handle = TFileNetManager::Handle;
using Listener = std::shared_ptr<CQZFileListener>;

TFileNetManager& transfers() { return TFileNetManager::getInstance(); }

Handle makeUploadHandle(const Listener& listener, UploadEvents kind) {
  return std::make_shared<TFileCallbackHandle>(
      TFileCallbackHandle::UploadSuccess(
          std::bind_front(&CQZFileListener::onFileUploadBlk, listener, kind)),
      std::bind_front(&CQZFileListener::onFileUploadFailureBlk, listener, kind),
      std::bind_front(&CQZFileListener::onFileUploadProgressBlk, listener, kind));
}

Handle makeDownloadHandle(const Listener& listener) {
  return std::make_shared<TFileCallbackHandle>(
      TFileCallbackHandle::DownloadSuccess(
          std::bind_front(&CQZFileListener::onFileDownloadBlk, listener)),
      std::bind_front(&CQZFileListener::onFileDownloadFailureBlk, listener),
      std::bind_front(&CQZFileListener::onFileDownloadProgressBlk, listener));
}

// Gives the transfer's id. It comes before the start, since a transfer may end at once.
std::string registerTransfer(const Request& request, const std::string& sessionId = {}) {
  std::string id = request.getStringParam("identifier");
  if (id.empty()) id = createGuid();
  addTransferTask(request.account(), id, sessionId);
  return id;
}

std::string sourcePath(const Request& request) {
  return utf8ToLocal(request.getStringParam("filePath"));
}

// "toPath", with nothing there any more: the manager takes whatever it finds for the download.
std::string clearTargetPath(const Request& request) {
  const std::string path = utf8ToLocal(request.getStringParam("toPath"));
  const std::string folder = std::filesystem::path(path).parent_path().string();
  // Else the transfer would fail only later, in its event.
  if (!folder.empty() && !isDirectory(folder)) {
    throw Request::Refusal{{kErrFailed, "the folder of toPath does not exist"}};
  }
  if (!fileExists(path)) return path;
  if (isDirectory(path)) throw Request::Refusal{{kErrFailed, "toPath is a directory"}};
  if (!std::filesystem::is_regular_file(path) || !removeFile(path)) {
    throw Request::Refusal{{kErrFailed, "toPath cannot be replaced"}};
  }
  return path;
}

Answer imageUploadStarted(const Request& request) {
  return errorToJsonValue({}, {{"data", request.getStringParam("identifier")}});
}

Answer uploadFile(const Request& request, const Handle& handle) {
  return TError(kOk, transfers().uploadFile(sourcePath(request), request.account(),
                                            request.getFlagParam("isCompress"), handle,
                                            registerTransfer(request)));
}

Answer uploadFileInGroup(const Request& request, const Handle& handle) {
  transfers().uploadGroupImg(sourcePath(request), request.account(),
                             request.getStringParam("groupQurid"), registerTransfer(request),
                             handle);
  return imageUploadStarted(request);
}

Answer uploadImg(const Request& request, const Handle& handle) {
  transfers().uploadImg(sourcePath(request), request.getStringParam("operatorQuarid"),
                        request.account(), request.getStringParam("groupQurid"),
                        registerTransfer(request), handle);
  return imageUploadStarted(request);
}

Answer uploadFile2(const Request& request, const Handle& handle) {
  transfers().uploadGroupFile(sourcePath(request), request.account(),
                              request.getStringParam("groupQurid"), registerTransfer(request),
                              handle);
  return imageUploadStarted(request);
}

Answer downloadFile(const Request& request, const Handle& handle) {
  const std::string target = clearTargetPath(request);
  transfers().downloadFile(request.getStringParam("url"), handle, request.getStringParam("pwd"),
                           target, registerTransfer(request, request.sessionId()),
                           /*keepExtension=*/true);
  return TError();
}

Answer downloadFileWithForceLoad(const Request& request, const Handle& handle) {
  const std::string target = clearTargetPath(request);
  transfers().downloadFileWithForceLoad(request.getStringParam("url"), registerTransfer(request),
                                        target, request.getFlagParam("forceLoad"), handle);
  return TError();
}

Answer cancelFile(const Request& request) {
  const std::string id = request.requireString("identifier", {kErrFailed, "Invalid identifier."});
  transfers().cancelFile(id);
  removeTransferTask(id);
  return TError();
}

Answer downloadFileUrl(const Request& request) {
  const std::string url = transfers().getImageUrl(request.account("myQurid"), request.quarid(),
                                                  request.getStringParam("groupQuarid"));
  return errorToJsonValue({}, {{"data", url}});
}

Answer downloadFileUrls(const Request& request) {
  const std::vector<std::string> urls =
      transfers().getImageUrls(request.account("myQurid"), request.getStringArrayParam("quarids"),
                               request.getStringParam("groupQuarid"));
  if (urls.empty()) return TError();
  return errorToJsonValue({}, {{"data", toJsonArray(urls)}});
}

Answer getUniqueFilename(const Request& request) {
  const std::string path =
      localToUtf8(makeUniqueFilename(utf8ToLocal(request.getStringParam("filename"))));
  return jsonObject(
      {{"code", kOk}, {"uniqueFilepath", path}, {"uniqueFilename", getFileName(path)}});
}

// A command that starts a transfer with what `handle` holds by then.
auto reportingTo(const Handle& handle, Answer (*start)(const Request&, const Handle&)) {
  return [&handle, start](const Request& request) { return start(request, handle); };
}

}  // namespace

CUpDownloadCommandBiz2::CUpDownloadCommandBiz2() {
  addCommands({
      {Command::uploadFile, reportingTo(uploadHandle_, uploadFile)},
      {Command::uploadFileInGroup, reportingTo(upload2Handle_, uploadFileInGroup)},
      {Command::uploadImg, reportingTo(upload2Handle_, uploadImg)},
      {Command::uploadFile2, reportingTo(upload2Handle_, uploadFile2)},
      {Command::downloadFile, reportingTo(downloadHandle_, downloadFile)},
      {Command::downloadFileWithForceLoad, reportingTo(downloadHandle_, downloadFileWithForceLoad)},
      {Command::cancelFile, cancelFile},
      {Command::downloadFileUrl, downloadFileUrl},
      {Command::downloadFileUrls, downloadFileUrls},
      {Command::getUniqueFilename, getUniqueFilename},
  });
}

void CUpDownloadCommandBiz2::SetCallback(IEventSink* sink) {
  IActionCommandBiz::SetCallback(sink);
  if (!sink) return;
  const auto listener = std::make_shared<CQZFileListener>(EventPoster(*sink));
  uploadHandle_ = makeUploadHandle(listener, kFileUploadEvents);
  upload2Handle_ = makeUploadHandle(listener, kImageUploadEvents);
  downloadHandle_ = makeDownloadHandle(listener);
}

}  // namespace lvrx
