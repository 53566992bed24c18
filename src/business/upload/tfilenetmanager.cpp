#include "business/upload/tfilenetmanager.h"

#include <future>

#include "business/upload/filetransfer.h"
#include "business/upload/tfiledbmanager.h"
#include "common/digest.h"
#include "common/files.h"
#include "common/ids.h"
#include "common/scopeexit.h"
#include "common/task/taskqueue.h"
#include "common/task/trace.h"
#include "vkm/vkmsdk.h"

namespace lvrx {
namespace {

constexpr int kMaxTransfers = 4;

constexpr const char* kUploadTrace = "lvrx::TFileNetManager::uploadFile";
constexpr const char* kDownloadTrace = "lvrx::TFileNetManager::downloadFile";

std::string idOrNew(const std::string& id) { return id.empty() ? createGuid() : id; }

std::vector<std::string> fileUploadArguments(const std::string& owner, bool compress) {
  return {compress ? "zipped file" : "file", owner};
}

// `callback`, after which `done` is fulfilled.
template <typename... Arguments>
std::function<void(Arguments...)> thenSignal(std::function<void(Arguments...)> callback,
                                             std::shared_ptr<std::promise<void>> done) {
  return [callback = std::move(callback), done = std::move(done)](Arguments... arguments) {
    const ScopeExit signal([&] { done->set_value(); });
    if (callback) callback(arguments...);
  };
}

}  // namespace

TFileNetManager& TFileNetManager::getInstance() {
  static auto& instance = *new TFileNetManager(TFileDBManagerImpl::getInstance());
  return instance;
}

TFileNetManager::TFileNetManager(TFileDBManager& db)
    : db_(db),
      transfers_(std::make_unique<TransferRegistry>()),
      taskQueue_(std::make_unique<TaskQueue>(kMaxTransfers, "")) {}

TFileNetManager::~TFileNetManager() { transfers_->cancelAll(); }

void TFileNetManager::setEnvironment(FileNetEnvironment environment) {
  const std::lock_guard lock(settingsMutex_);
  environment_ = std::move(environment);
}

std::string TFileNetManager::uploadFile(Text path, Text owner, bool compress, Handle handle,
                                        Text id) {
  return start(kUploadTrace, path, fileUploadArguments(owner, compress), id, std::move(handle),
               [=, this](FileTransfer& transfer, Text ownId) {
                 uploadFileJob(transfer, owner, ownId, compress);
               });
}

std::string TFileNetManager::uploadFile(Text path, Text owner, bool compress,
                                        UploadSuccess onSuccess, Failure onFailure,
                                        Progress onProgress) {
  return uploadFile(path, owner, compress,
                    std::make_shared<TFileCallbackHandle>(
                        std::move(onSuccess), std::move(onFailure), std::move(onProgress)));
}

void TFileNetManager::uploadFileSync(Text path, Text owner, Text id, bool compress,
                                     UploadSuccess onSuccess, Failure onFailure,
                                     Progress onProgress) {
  if (path.empty()) return;
  const std::string ownId = idOrNew(id);
  const auto done = std::make_shared<std::promise<void>>();
  const std::future<void> outcome = done->get_future();
  const auto handle = std::make_shared<TFileCallbackHandle>(thenSignal(std::move(onSuccess), done),
                                                            thenSignal(std::move(onFailure), done),
                                                            std::move(onProgress));
  const auto onCancelled = [=] { handle->onFailure(ownId, path, {krel::kHttpCancelled, ""}); };

  if (auto ticket = transfers_->addWaiter({path, fileUploadArguments(owner, compress)},
                                          {ownId, handle, onCancelled})) {
    FileTransfer transfer(*transfers_, std::move(ticket));
    uploadFileJob(transfer, owner, ownId, compress);
  }
  outcome.wait();
}

void TFileNetManager::uploadFileSync(Text path, Text owner, bool compress, UploadSuccess onSuccess,
                                     Failure onFailure, Progress onProgress,
                                     const IdReady& onIdReady) {
  if (path.empty() || owner.empty()) return;
  const std::string id = createGuid();
  if (onIdReady) onIdReady(id, path);
  uploadFileSync(path, owner, id, compress, std::move(onSuccess), std::move(onFailure),
                 std::move(onProgress));
}

std::string TFileNetManager::uploadImg(Text path, Text signer, Text user, Text group, Text id,
                                       Handle handle) {
  return start("lvrx::TFileNetManager::uploadImg", path, {"user image", signer, user, group}, id,
               std::move(handle), [=, this](FileTransfer& transfer, Text ownId) {
                 uploadImgJob(transfer, ownId, signer, user, group);
               });
}

std::string TFileNetManager::uploadGroupImg(Text path, Text address, Text group, Text id,
                                            Handle handle) {
  return start("lvrx::TFileNetManager::uploadGroupImg", path, {"group image", address, group}, id,
               std::move(handle), [=, this](FileTransfer& transfer, Text ownId) {
                 uploadGroupImgJob(transfer, ownId, address, group, /*groupsOwn=*/true);
               });
}

std::string TFileNetManager::uploadGroupFile(Text path, Text address, Text group, Text id,
                                             Handle handle) {
  return start(kUploadTrace, path, {"member image", address, group}, id, std::move(handle),
               [=, this](FileTransfer& transfer, Text ownId) {
                 uploadGroupImgJob(transfer, ownId, address, group, /*groupsOwn=*/false);
               });
}

std::string TFileNetManager::downloadFile(Text url, Handle handle, Text password, Text target,
                                          Text id, bool keepExtension) {
  return start(kDownloadTrace, url,
               {keepExtension ? "download by extension" : "download", password, target}, id,
               std::move(handle), [=, this](FileTransfer& transfer, Text) {
                 downloadFileJob(transfer, password, target, keepExtension);
               });
}

std::string TFileNetManager::downloadFile(Text url, DownloadSuccess onSuccess, Failure onFailure,
                                          Progress onProgress, Text password, Text target) {
  const auto handle = std::make_shared<TFileCallbackHandle>(
      std::move(onSuccess), std::move(onFailure), std::move(onProgress));
  return downloadFile(url, handle, password, target, {}, /*keepExtension=*/false);
}

std::string TFileNetManager::downloadFileWithForceLoad(Text url, Text id, Text target, bool force,
                                                       Handle handle) {
  return start(kDownloadTrace, url, {force ? "forced download" : "plain download", target}, id,
               std::move(handle), [=, this](FileTransfer& transfer, Text) {
                 forceDownloadJob(transfer, target, force);
               });
}

void TFileNetManager::cancelFile(Text id) {
  for (const auto& waiter : transfers_->cancel(id)) {
    if (waiter.onCancelled) waiter.onCancelled();
  }
}

std::string TFileNetManager::start(const char* traceName, Text key,
                                   std::vector<std::string> arguments, Text id, Handle handle,
                                   Job job) {
  const std::string ownId = idOrNew(id);
  const auto ticket = transfers_->addWaiter({key, std::move(arguments)}, {ownId, std::move(handle)},
                                            TransferRegistry::RepeatedId::Ignore);
  if (!ticket) return ownId;
  auto run = [this, ticket, ownId, job = std::move(job)] {
    FileTransfer transfer(*transfers_, ticket);
    job(transfer, ownId);
  };
  taskQueue_->addTask(trace_task(std::move(run), __FILE__, traceName, __LINE__));
  return ownId;
}

FileNetEnvironment TFileNetManager::environment() const {
  const std::lock_guard lock(settingsMutex_);
  return environment_;
}

std::string TFileNetManager::cachePathOfUrl(Text url) const {
  return joinPath(environment().downloadPath(), md5HexOfBuffer(url.data(), url.size()));
}

bool TFileNetManager::sign(Text signer, Text text, std::string& signature) const {
  const auto keyStore = vkm::initVKMSDK(signer, environment().encryptMethod());
  if (keyStore) keyStore->vkmSignature(text, signature);
  return keyStore != nullptr;
}

}  // namespace lvrx
