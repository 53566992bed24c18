#include "business/upload/filetransfer.h"
#include "business/upload/tfiledbmanager.h"
#include "business/upload/tfilenetmanager.h"
#include "business/upload/tzipcommon.h"
#include "common/digest.h"
#include "common/files.h"
#include "common/ids.h"
#include "common/json.h"
#include "common/scopeexit.h"
#include "common/settings.h"
#include "common/text.h"
#include "http/logmask.h"
#include "http/requestheaders.h"
#include "http/uploadfileinfo.h"
#include "tlog/log.h"

namespace lvrx {
namespace {

using Text = TFileNetManager::Text;

TError addressError() { return {kErrFailed, "get address failure"}; }

TError checkInput(Text path, bool addressesGiven) {
  if (path.empty() || !addressesGiven) return inputError();
  if (fileExists(path)) return {};
  return localPathExists(path) ? TError(kErrPathEncoding, "file path contain invalide charaters")
                               : TError(kErrFailed, "file not exist");
}

std::string failureLine(Text id, Text address, const TError& error) {
  return "HttpUplaod strIdentifier:" + id + " qurid:" + address +
         " retCode:" + std::to_string(error.code) + " msg:" + krel::loggableReply(error.desc);
}

std::string zipNameOf(Text path) {
  const std::string name = fileNameOf(path);
  return md5HexUpper(path) + name.substr(0, name.rfind('.')) + ".zip";
}

TError readPubUrl(Text response, std::string& url) {
  Json::Value reply;
  if (TError error = parseJson(response, reply); error.code != kOk) return error;
  if (member(reply, "pubUrl").isString()) url = readString(reply, "pubUrl");
  return url.empty() ? TError(kErrJson, "the reply has no pubUrl") : TError();
}

}  // namespace

void TFileNetManager::uploadFileJob(FileTransfer& transfer, Text owner, Text id, bool compress) {
  const std::string& path = transfer.key();
  TError error = checkInput(path, !owner.empty());
  if (error.code != kOk) return transfer.notifyFailure(error);

  // Every zip has a password of its own, so only plain uploads are remembered.
  const std::string summary = compress ? "" : sha256Base64OfFile(path);
  std::string url = db_.getUrl(summary);
  if (!url.empty()) return transfer.notifyUploadSuccess(url, "");

  std::string response;
  error = sendFile(transfer, owner, id, summary, compress, response);
  if (error.code == kOk) error = readPubUrl(response, url);
  if (error.code != kOk) return transfer.notifyFailure(error);

  copyFileStream(path, cachePathOfUrl(url), StagedFile::Access::Private);
  db_.putUrl(summary, url);
  transfer.notifyUploadSuccess(url, compress ? id : "");
}

TError TFileNetManager::sendFile(FileTransfer& transfer, Text owner, Text id, Text summary,
                                 bool compress, std::string& response) {
  const FileNetEnvironment client = environment();
  const std::string base =
      client.serviceUrl(owner, settings::kMediaService.value(), /*localOnly=*/false);
  if (base.empty()) return addressError();
  std::string signature;
  if (!sign(owner, id, signature)) return inputError();
  krel::HeaderLines headers = krel::serviceHeaders(owner, id);
  headers.push_back("SIGNATURE:" + signature);

  const std::string& path = transfer.key();
  const std::string zipFolder = joinPath(client.downloadPath(), createGuid());
  const ScopeExit removeZip([&] { removeDirectory(zipFolder); });
  const std::string file = compress ? joinPath(zipFolder, zipNameOf(path)) : path;
  if (compress &&
      !(createDirectories(zipFolder) && zipDirectory(path, file, {fileNameOf(path)}, id))) {
    return {kErrFailed, "zip file failure"};
  }

  const auto form = krel::buildUploadFields(krel::makeUploadFileInfo(file, summary));
  const TError error =
      transfer.upload(base + "uploadFile", std::move(headers), form, file, response);
  if (error.code != kOk) {
    const std::string line = failureLine(id, owner, error);
    LOG_INFO << (compress ? replaceAll(line, id, "***") : line);
  }
  return error;
}

void TFileNetManager::uploadImgJob(FileTransfer& transfer, Text id, Text signer, Text user,
                                   Text group) {
  const TError error = checkInput(transfer.key(), !signer.empty() && !user.empty());
  if (error.code != kOk) return transfer.notifyFailure(error);
  sendImage(transfer, id, {userImageUploadUrl(signer, user, group), signer, user, user + group});
}

void TFileNetManager::uploadGroupImgJob(FileTransfer& transfer, Text id, Text address, Text group,
                                        bool groupsOwn) {
  const TError error = checkInput(transfer.key(), !address.empty());
  if (error.code != kOk) return transfer.notifyFailure(error);
  sendImage(transfer, id,
            {groupImageUploadUrl(address, group, groupsOwn), address, address,
             groupsOwn ? group : address + group});
}

void TFileNetManager::sendImage(FileTransfer& transfer, Text id, const ImageUpload& image) {
  if (image.url.empty()) return transfer.notifyFailure(addressError());
  std::string signature;
  if (!sign(image.signer, id, signature))
    return transfer.notifyFailure({kErrFailed, "init vkm failed"});
  krel::FormFields form = krel::signingPayload(image.signer, image.user, id);
  form["signature"] = signature;

  std::string response;
  TError error = transfer.upload(image.url, {}, std::move(form), transfer.key(), response);
  if (error.code != kOk) LOG_INFO << failureLine(id, image.user, error);
  Json::Value reply;
  if (error.code == kOk) error = parseJson(response, reply);
  if (error.code != kOk) return transfer.notifyFailure(error);

  // An image keeps the URL of its first upload.
  std::string url = db_.getUrl(image.imageKey);
  if (url.empty()) {
    url = withSignature(image.url, signature, image.signer, id);
    db_.putUrl(image.imageKey, url);
  }
  copyFileStream(transfer.key(), cachePathOfUrl(url), StagedFile::Access::Private);
  transfer.notifyUploadSuccess(url, "");
}

}  // namespace lvrx
