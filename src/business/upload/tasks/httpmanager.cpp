/*
 * Runs HTTP requests on one task queue and file transfers on another, so long transfers do not
 * hold up requests. Uploads and downloads are registered by local path or URL: the first caller
 * starts the work, later ones only join its waiters. Outcomes come back through the ticket, which
 * reaches just the waiters still registered. Stopping bars new work, cancels the transfers and
 * then waits for the workers.
 */
#include "business/upload/tasks/httpmanager.h"

#include <map>

#include "business/upload/tasks/httpupload.h"
#include "business/upload/tasks/uploadstatedb.h"
#include "business/upload/tzipcommon.h"
#include "common/files.h"
#include "common/ids.h"
#include "common/text.h"
#include "http/httpconfig.h"
#include "http/httpoperation.h"
#include "http/logmask.h"
#include "platform/console.h"
#include "platform/file.h"
#include "tlog/log.h"

namespace krel {
namespace {

constexpr int kRequestWorkers = 2;
constexpr int kTransferWorkers = 4;

}  // namespace

HttpManagerImpl& HttpManagerImpl::getInstance() {
  // Never destroyed, so no destructor joins workers while the process is tearing down its static
  // objects.
  static auto& instance = *new HttpManagerImpl;
  return instance;
}

HttpManagerImpl::HttpManagerImpl()
    : requestQueue_(std::make_unique<lvrx::TaskQueue>(kRequestWorkers, "NativeHttpTask")),
      transferQueue_(
          std::make_unique<lvrx::TaskQueue>(kTransferWorkers, "NativeFileTransferTask")) {}

void HttpManagerImpl::execute(const std::string& url, HttpMethod method, const HeaderLines& headers,
                              const std::string& body, HttpCallbacks callbacks) {
  LOG_INFO << "http execute:" << maskCredentials(url);
  // Captures copies, because the task runs after this call has returned. After stop() it is
  // dropped and no callback runs.
  post(requestQueue_, [=, callbacks = std::move(callbacks)] {
    std::string response;
    const int status = HttpOperation(url, body, headers, kDefaultTimeoutSeconds)
                           .request(response, method == HttpMethod::Get ? "GET" : "POST");
    LOG_INFO << "response:" << loggableReply(response);
    callbacks.conclude(status, response);
  });
}

void HttpManagerImpl::upload(const std::string& localPath, HttpCallbacks callbacks,
                             const std::string& uniqueId) {
  LOG_INFO << "http upload :" << localPath << " uniqueId:" << uniqueId;
  if (stopped_) return;
  const auto ticket = uploads_.addWaiter(localPath, {uniqueId, std::move(callbacks)});
  // Null means the caller joined an upload that is already running, whose outcome it will share.
  if (!ticket) return;
  UploadStateDb::instance().open(HttpConfig::getInstance().getUserId());
  const auto task = makeUploadImpl(localPath);
  // Set before the start, so that a cancel can reach the task from its first moment. If every
  // waiter has left by now, the task is cancelled at once.
  uploads_.setAbort(ticket, [task] { task->cancel(); });
  task->start(relay(uploads_, ticket));
}

void HttpManagerImpl::download(const std::string& url, const std::string& savePath,
                               const HeaderLines& headers, HttpCallbacks callbacks,
                               const std::string& uniqueId) {
  LOG_INFO << "http download:" << maskCredentials(url);
  if (stopped_) return;
  // Only the first caller's headers are used for the transfer, but each waiter keeps its own save
  // path.
  if (const auto ticket = downloads_.addWaiter(url, {uniqueId, std::move(callbacks), savePath})) {
    postFileTask([=, this] { downloadJob(ticket, url, headers); });
  }
}

void HttpManagerImpl::downloadJob(const Transfers::Ticket& ticket, const std::string& url,
                                  const HeaderLines& headers) {
  // Received under a fresh name in the temporary folder, since the waiters may want the file in
  // different places.
  const std::string received = lvrx::joinPath(options().getTempDownloadDir(), lvrx::createGuid());
  const auto operation =
      std::make_shared<HttpOperation>(url, headers, received, kDefaultTimeoutSeconds);
  // A download whose waiters all left while it was queued is cancelled here, before it begins.
  downloads_.setAbort(ticket, [operation] { operation->cancel(); });
  const int status = operation->download(relay(downloads_, ticket).onProgress);

  // From here on the URL is free for a new transfer, and a cancel no longer reaches these waiters.
  const auto waiters = downloads_.finish(ticket);
  // One copy for each distinct path: waiters for A, A and B cause two copies. If the copy to A
  // fails, both of its waiters fail and B is unaffected.
  std::map<std::string, bool> saved;
  for (const Waiter& waiter : waiters) {
    if (saved.contains(waiter.savePath)) continue;
    saved[waiter.savePath] = status == kHttpOk && lvrx::copyFileStream(received, waiter.savePath);
  }
  lvrx::removeFile(received);

  // A status of 200 can reach a failing waiter only when its copy failed, so the general code
  // replaces it. Otherwise the error carries the transfer's own status.
  const lvrx::TError error(status == kHttpOk ? lvrx::kErrFailed : status, "");
  for (const Waiter& waiter : waiters) {
    saved[waiter.savePath] ? waiter.callbacks.succeed(waiter.savePath)
                           : waiter.callbacks.fail(error);
  }
}

void HttpManagerImpl::cancelUpload(const std::string& localPath, const std::string& uniqueId) {
  uploads_.cancel(localPath, uniqueId);
}

void HttpManagerImpl::cancelDownload(const std::string& url, const std::string& uniqueId) {
  if (stopped_) return;
  // Tells whether anyone was waiting for the URL, not whether `uniqueId` was among them. When one
  // of two callers with different ids cancels, the output is "end:1" and "size:1".
  const bool found = downloads_.waiterCount(url) > 0;
  downloads_.cancel(url, uniqueId);
  lvrx::platform::writeStandardOutput(
      lvrx::formatString("end:%d\nsize:%zu\n", found, downloads_.waiterCount(url)));
}

void HttpManagerImpl::postFileTask(std::function<void()> task) {
  post(transferQueue_, std::move(task));
}

void HttpManagerImpl::stop() {
  std::unique_lock lock(queuesMutex_);
  // Set before the transfers are cancelled, so that later calls to upload() and download() turn
  // back at once.
  stopped_ = true;
  // Their workers are joined at the end, with no lock held: a running task may call the manager.
  const auto requestQueue = std::move(requestQueue_);
  const auto transferQueue = std::move(transferQueue_);
  lock.unlock();
  // Has to come before the queues are destroyed at the end of the scope: running transfers are
  // told to abort, and the joins need not wait for whole files.
  cancelAll();
}

void HttpManagerImpl::cancelAll() {
  // Abandoned waiters are dropped without a callback, neither success nor failure.
  uploads_.cancelAll();
  downloads_.cancelAll();
}

// The callbacks hold the registry by reference, so it must outlive them, and the ticket by value.
// Whichever of success and failure comes first empties the waiter list, so a second outcome is
// told to nobody.
HttpCallbacks HttpManagerImpl::relay(Transfers& transfers, const Transfers::Ticket& ticket) {
  const auto succeed = [&transfers, ticket](const std::string& result) {
    for (const Waiter& waiter : transfers.finish(ticket)) waiter.callbacks.succeed(result);
  };
  const auto fail = [&transfers, ticket](const lvrx::TError& error) {
    for (const Waiter& waiter : transfers.finish(ticket)) waiter.callbacks.fail(error);
  };
  const auto progress = [&transfers, ticket](double total, double now) {
    // Runs under the registry's lock, unlike the two outcomes above, which call the waiters after
    // finish() has released it.
    transfers.forEachWaiter(ticket,
                            [&](const Waiter& waiter) { waiter.callbacks.progress(total, now); });
  };
  return {succeed, fail, progress};
}

void HttpManagerImpl::post(const std::unique_ptr<lvrx::TaskQueue>& queue,
                           lvrx::TaskQueue::Task task) {
  // The queue comes in by reference and is read only under this lock, because stop() moves it away
  // under the same one. A null queue drops the task.
  const std::lock_guard lock(queuesMutex_);
  if (queue) queue->addTask(std::move(task));
}

}  // namespace krel
