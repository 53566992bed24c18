#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "business/upload/tasks/httpcallbacks.h"
#include "business/upload/tasks/uploadrecords.h"
#include "http/httpoperation.h"
#include "http/uploadfileinfo.h"

namespace krel {

// One upload of one local file under a storage token. Held by shared_ptr and started once; its
// queued work keeps it alive.
class HttpUploadImpl : public std::enable_shared_from_this<HttpUploadImpl> {
 public:
  explicit HttpUploadImpl(std::string localPath) : localPath_(std::move(localPath)) {}
  virtual ~HttpUploadImpl() = default;

  virtual void start(HttpCallbacks callbacks) = 0;
  // From any thread, at any time.
  void cancel();

 protected:
  using Job = std::function<void(const std::string& stoken, const std::string& domain)>;

  // Obtains a token and runs `job` on a transfer worker, or reports the failure.
  void postWithToken(const HttpCallbacks& callbacks, Job job);
  // Makes the upload's one operation, which cancel() reaches.
  HttpOperation& openOperation(std::string url, HeaderLines headers, std::string localPath);

  const std::string& localPath() const { return localPath_; }

 private:
  const std::string localPath_;
  std::mutex mutex_;
  bool cancelled_ = false;
  std::optional<HttpOperation> operation_;
};

// Sends the file in one request. The result is the reply's text; a cancel is the failure -8.
class HttpUploadImplSmall final : public HttpUploadImpl {
 public:
  using HttpUploadImpl::HttpUploadImpl;
  void start(HttpCallbacks callbacks) override;
};

// Sends the file in chunks, from where an earlier upload of the same content stopped. The result is
// the file's URL; after a cancel no callback follows.
class HttpUploadImplLarge final : public HttpUploadImpl {
 public:
  using HttpUploadImpl::HttpUploadImpl;
  void start(HttpCallbacks callbacks) override;

 private:
  // Takes up the stored state. Answers the earlier result when there is nothing left to send.
  std::optional<PublishInfo> restoreState();
  void sendChunks(const std::string& stoken, const std::string& domain);
  // Code 0 when the server answered 200.
  lvrx::TError sendChunk(HttpOperation& operation, std::string& response);
  void publish(const PublishInfo& result);

  HttpCallbacks callbacks_;
  UploadFileInfo file_;
  ChunkInfo chunk_;
};

// The chunked kind, whatever the file's size.
std::shared_ptr<HttpUploadImpl> makeUploadImpl(const std::string& localPath);

// The public URL, or for a file that is not public its HTTPS URL on the upload host.
std::string buildResultUrl(const std::string& suffix, const PublishInfo& publish, bool isPub);

}  // namespace krel
