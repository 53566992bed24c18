#include "adapterbiz/listener/cqzfilelistener.h"

#include "adapterbiz/filehelpers.h"
#include "adapterbiz/json/resultjson.h"
#include "adapterbiz/transfertasks.h"
#include "common/json.h"
#include "http/logmask.h"
#include "platform/codepage.h"
#include "tlog/log.h"

namespace lvrx {
namespace {

using Text = CQZFileListener::Text;

constexpr int64_t kProgressIntervalSeconds = 1;
constexpr const char* kDownloadFinish = "onDownloadFinish";

Json::Value uploadOutcome(bool success, const TError& error, Text path, Text url, Text password) {
  return errorToJsonValue(error, {{"success", success ? 1 : 0},
                                  {"file", ansiToUtf8(path)},
                                  {"url", ansiToUtf8(url)},
                                  {"pwd", password}});
}

Json::Value downloadOutcome(bool success, const TError& error, Text id, Text url, Text path) {
  const std::string filePath = ansiToUtf8(path);
  return errorToJsonValue(error, {{"success", success ? 1 : 0},
                                  {"file", ansiToUtf8(url)},
                                  {"filePath", filePath},
                                  {"fileName", getFileName(filePath)},
                                  {"sessionId", getTransferTaskExtra(id)}});
}

Json::Value progress(Text file, int percent, Text sessionId) {
  return jsonObject({{"file", ansiToUtf8(file)}, {"percent", percent}, {"sessionId", sessionId}});
}

std::string loggable(Json::Value data) {
  data.removeMember("pwd");
  return krel::maskCredentials(writeCompactJson(data));
}

}  // namespace

CQZFileListener::CQZFileListener(EventPoster events, std::function<int64_t()> clockSeconds)
    : events_(events), clockSeconds_(std::move(clockSeconds)) {}

void CQZFileListener::onFileUploadBlk(UploadEvents kind, Text id, Text path, Text url,
                                      Text password) {
  finish("onFileUploadBlk: ", kind.finish, id, uploadOutcome(true, {}, path, url, password));
}

void CQZFileListener::onFileUploadFailureBlk(UploadEvents kind, Text id, Text path,
                                             const TError& error) {
  finish("onFileUploadFailureBlk: ", kind.finish, id, uploadOutcome(false, error, path, "", ""));
}

void CQZFileListener::onFileUploadProgressBlk(UploadEvents kind, Text id, Text path, int percent) {
  if (!isProgressDue(id)) return;
  post("onFileUploadProgressBlk: ", kind.progress, id, progress(path, percent, ""));
}

void CQZFileListener::onFileDownloadBlk(Text id, Text url, Text path) {
  finish("onFileDownloadBlk: ", kDownloadFinish, id, downloadOutcome(true, {}, id, url, path));
}

void CQZFileListener::onFileDownloadFailureBlk(Text id, Text url, const TError& error) {
  finish("onFileDownloadFailureBlk: ", kDownloadFinish, id,
         downloadOutcome(false, error, id, url, ""));
}

void CQZFileListener::onFileDownloadProgressBlk(Text id, Text url, int percent) {
  if (!isProgressDue(id)) return;
  post("onFileDownloadProgressBlk: ", "onDownloadProgress", id,
       progress(url, percent, getTransferTaskExtra(id)));
}

bool CQZFileListener::isProgressDue(Text id) {
  const std::lock_guard lock(mutex_);
  const int64_t now = clockSeconds_();
  const auto [last, isFirst] = progressTimes_.try_emplace(id, now);
  if (!isFirst && now - last->second <= kProgressIntervalSeconds) return false;
  last->second = now;
  return true;
}

// The event goes last: JavaScript may answer it with a new transfer under the same id.
void CQZFileListener::finish(const char* label, const char* name, Text id, Json::Value data) {
  removeTransferTask(id);
  {
    const std::lock_guard lock(mutex_);
    progressTimes_.erase(id);
  }
  post(label, name, id, std::move(data));
}

// The id is added after logging: that of a compressed upload is the password of its zip.
void CQZFileListener::post(const char* label, const char* name, Text id, Json::Value data) const {
  LOG_INFO << label << loggable(data);
  data["identifier"] = id;
  events_.post(EventShape::Param, name, std::move(data));
}

}  // namespace lvrx
