#pragma once

#include <memory>
#include <string>
#include <vector>

#include "business/upload/sharedtransfers.h"
#include "business/upload/tfilecallbackhandle.h"
#include "http/httpoperation.h"

namespace lvrx {

// Requests share a transfer only when all of this is equal.
struct TransferRequest {
  auto operator<=>(const TransferRequest&) const = default;

  std::string key;  // The local path of an upload, the URL of a download.
  std::vector<std::string> arguments;
};

struct TransferWaiter {
  std::string id;
  std::shared_ptr<TFileCallbackHandle> handle;  // May be null.
  std::function<void()> onCancelled;            // Set for a caller that blocks.
};

class TransferRegistry : public SharedTransfers<TransferRequest, TransferWaiter> {};

// A job's side of its transfer. The job ends with exactly one of the three notifications.
class FileTransfer {
 public:
  FileTransfer(TransferRegistry& registry, TransferRegistry::Ticket ticket)
      : registry_(registry), ticket_(std::move(ticket)) {}

  const std::string& key() const { return ticket_->key.key; }

  // Both can be cancelled and report their progress to the waiters. The error of an upload holds
  // the reply's text.
  TError upload(const std::string& url, krel::HeaderLines headers, krel::FormFields form,
                const std::string& localPath, std::string& response);
  TError download(krel::HeaderLines headers, const std::string& localPath);

  void notifyUploadSuccess(const std::string& url, const std::string& extra);
  void notifyDownloadSuccess(const std::string& path);
  void notifyFailure(const TError& error);

 private:
  std::shared_ptr<krel::HttpOperation> addOperation(const std::string& url,
                                                    krel::HeaderLines headers,
                                                    const std::string& localPath);
  krel::ProgressFunction progressFilter();

  template <typename Callback, typename... Arguments>
  void notify(const TransferWaiter& waiter, Callback TFileCallbackHandle::*callback,
              const Arguments&... arguments) const;
  std::vector<TransferWaiter> finish();

  TransferRegistry& registry_;
  const TransferRegistry::Ticket ticket_;
};

inline TError inputError() { return {kErrFailed, "input parameter err"}; }

}  // namespace lvrx
