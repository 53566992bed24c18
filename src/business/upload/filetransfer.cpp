/*
 * Carries out one shared upload or download for a job and tells its waiters how it went. A
 * transfer runs on the calling thread through an HttpOperation that the registry can cancel, while
 * progress goes out in steps. The job then calls one notification, which takes the waiters out of
 * the registry and calls them in order of id.
 */
#include "business/upload/filetransfer.h"

#include "common/task/taskqueue.h"

namespace lvrx {
namespace {

constexpr int kProgressStep = 2;
constexpr int kComplete = 100;

// Success is an empty TError; any other result becomes the error's code.
TError outcomeOf(int result, const std::string& description) {
  return result == krel::kHttpOk ? TError() : TError(result, description);
}

}  // namespace

// One waiter's exception must not keep the outcome from the others, or unwind through libcurl.
template <typename Callback, typename... Arguments>
void FileTransfer::notify(const TransferWaiter& waiter, Callback TFileCallbackHandle::*callback,
                          const Arguments&... arguments) const {
  // Both the handle and the single callback are optional, so a waiter may listen for some events
  // only.
  if (!waiter.handle || !(*waiter.handle.*callback)) return;
  runGuarded("file transfer", [&] { (*waiter.handle.*callback)(waiter.id, key(), arguments...); });
}

TError FileTransfer::upload(const std::string& url, krel::HeaderLines headers,
                            krel::FormFields form, const std::string& localPath,
                            std::string& response) {
  const auto operation = addOperation(url, std::move(headers), localPath);
  operation->setFormFields(std::move(form));
  const int result = operation->upload(response, progressFilter());
  // A negative result takes its text from the operation, while a status such as 404 takes the
  // reply's body.
  return outcomeOf(result, result < 0 ? operation->errorDesc() : response);
}

TError FileTransfer::download(krel::HeaderLines headers, const std::string& localPath) {
  const auto operation = addOperation(key(), std::move(headers), localPath);
  const int result = operation->download(progressFilter());
  return outcomeOf(result, result < 0 ? operation->errorDesc() : std::string());
}

void FileTransfer::notifyUploadSuccess(const std::string& url, const std::string& extra) {
  for (const auto& waiter : finish())
    notify(waiter, &TFileCallbackHandle::onUploadSuccess, url, extra);
}

void FileTransfer::notifyDownloadSuccess(const std::string& path) {
  for (const auto& waiter : finish()) notify(waiter, &TFileCallbackHandle::onDownloadSuccess, path);
}

void FileTransfer::notifyFailure(const TError& error) {
  for (const auto& waiter : finish()) notify(waiter, &TFileCallbackHandle::onFailure, error);
}

std::shared_ptr<krel::HttpOperation> FileTransfer::addOperation(const std::string& url,
                                                                krel::HeaderLines headers,
                                                                const std::string& localPath) {
  auto operation = std::make_shared<krel::HttpOperation>(url, std::move(headers), localPath,
                                                         krel::kDefaultTimeoutSeconds);
  // The lambda shares ownership, so a cancel from another thread still finds the operation alive.
  // If the waiters have already gone, it is cancelled here, before it starts.
  registry_.setAbort(ticket_, [operation] { operation->cancel(); });
  return operation;
}

krel::ProgressFunction FileTransfer::progressFilter() {
  // Captures `this`, so the returned function must not be called after this object is gone.
  // `reported` lives in the function itself and starts at 0 for each transfer.
  return [this, reported = 0](double total, double now) mutable {
    const int percent = static_cast<int>(std::min(now / total, 1.0) * kComplete);
    // With a total of 1000, 15 gives 1 percent and is dropped, 25 gives 2 and is sent, 39 gives 3
    // and is dropped. 100 passes even straight after 99.
    if (percent - reported < kProgressStep && percent != kComplete) return;
    reported = percent;
    registry_.forEachWaiter(ticket_, [&](const TransferWaiter& waiter) {
      notify(waiter, &TFileCallbackHandle::onProgress, percent);
    });
  };
}

std::vector<TransferWaiter> FileTransfer::finish() {
  // Empties the ticket's list, so a second notification would reach nobody. The registry's lock is
  // released on return, and the outcome callbacks run without it.
  auto waiters = registry_.finish(ticket_);
  // Stable, so waiters with equal ids keep the order in which they joined.
  std::ranges::stable_sort(waiters, {}, &TransferWaiter::id);
  return waiters;
}

}  // namespace lvrx
