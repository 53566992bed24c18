#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "business/upload/sharedtransfers.h"
#include "business/upload/tasks/httpcallbacks.h"
#include "common/task/taskqueue.h"
#include "http/httpmanageroptions.h"

namespace krel {

// Requests, resumable uploads and downloads in the background. Thread-safe.
//
// Callers of one local path or URL share its transfer. Callbacks run on a worker, or on the
// caller's thread when an upload ends without a request, and may call the manager; a progress
// callback must not wait for another thread that does. A cancelled caller hears nothing more.
class HttpManager {
 public:
  // Any method but Get sends a POST.
  virtual void execute(const std::string& url, HttpMethod method, const HeaderLines& headers,
                       const std::string& body, HttpCallbacks callbacks) = 0;
  // Reads the whole file for its digest before it returns.
  virtual void upload(const std::string& localPath, HttpCallbacks callbacks,
                      const std::string& uniqueId) = 0;
  virtual void download(const std::string& url, const std::string& savePath,
                        const HeaderLines& headers, HttpCallbacks callbacks,
                        const std::string& uniqueId) = 0;

  // The transfer stops with its last caller.
  virtual void cancelUpload(const std::string& localPath, const std::string& uniqueId) = 0;
  virtual void cancelDownload(const std::string& url, const std::string& uniqueId) = 0;

  // Queues work among the transfers.
  virtual void postFileTask(std::function<void()> task) = 0;

  // Cancels every transfer and waits for the running tasks. Later calls have no effect.
  virtual void stop() = 0;
  virtual void cancelAll() = 0;

 protected:
  ~HttpManager() = default;
};

class HttpManagerImpl final : public HttpManager {
 public:
  // Uploads and token requests always run on the queues of this instance.
  static HttpManagerImpl& getInstance();
  static HttpManagerOptions& options() { return HttpManagerOptions::getInstance(); }

  HttpManagerImpl();
  ~HttpManagerImpl() { stop(); }

  void execute(const std::string& url, HttpMethod method, const HeaderLines& headers,
               const std::string& body, HttpCallbacks callbacks) override;
  void upload(const std::string& localPath, HttpCallbacks callbacks,
              const std::string& uniqueId) override;
  void download(const std::string& url, const std::string& savePath, const HeaderLines& headers,
                HttpCallbacks callbacks, const std::string& uniqueId) override;
  void cancelUpload(const std::string& localPath, const std::string& uniqueId) override;
  void cancelDownload(const std::string& url, const std::string& uniqueId) override;
  void postFileTask(std::function<void()> task) override;
  void stop() override;
  void cancelAll() override;

 private:
  struct Waiter {
    std::string id;
    HttpCallbacks callbacks;
    std::string savePath;  // Of a download.
  };
  using Transfers = lvrx::SharedTransfers<std::string, Waiter>;

  // Callbacks that pass a transfer's outcome on to all its waiters.
  static HttpCallbacks relay(Transfers& transfers, const Transfers::Ticket& ticket);

  void post(const std::unique_ptr<lvrx::TaskQueue>& queue, lvrx::TaskQueue::Task task);
  void downloadJob(const Transfers::Ticket& ticket, const std::string& url,
                   const HeaderLines& headers);

  Transfers uploads_;    // By local path.
  Transfers downloads_;  // By URL.
  std::atomic<bool> stopped_ = false;

  std::mutex queuesMutex_;  // Both queues are null after stop().
  std::unique_ptr<lvrx::TaskQueue> requestQueue_;
  std::unique_ptr<lvrx::TaskQueue> transferQueue_;
};

}  // namespace krel
