/*
 * Runs an upload in two hops: postWithToken() gets a storage token, then queues the job on a
 * transfer worker, where openOperation() creates the HTTP operation and the job drives it. The
 * mutex guards the cancel flag and the creation of the operation, so a cancel() that comes early
 * is not lost.
 */
#include "business/upload/tasks/httpupload.h"

#include "business/upload/tasks/httpmanager.h"
#include "business/upload/tasks/httptokenmanager.h"
#include "http/logmask.h"
#include "tlog/log.h"

namespace krel {

void HttpUploadImpl::cancel() {
  const std::lock_guard lock(mutex_);
  cancelled_ = true;
  if (operation_) operation_->cancel();
}

void HttpUploadImpl::postWithToken(const HttpCallbacks& callbacks, Job job) {
  // Jobs capture a bare `this`; `self`, held by the token callback and then by the queued task,
  // keeps the object alive until the job returns.
  HttpTokenManagerImpl::getInstance().getToken(
      [self = shared_from_this(), callbacks, job = std::move(job)](
          const lvrx::TError& error, const std::string& stoken, const std::string& domain) {
        if (error.code != lvrx::kOk) {
          LOG_INFO << "token callback fail, code:" << error.code
                   << " desc:" << loggableReply(error.desc);
          return callbacks.fail(error);
        }
        HttpManagerImpl::getInstance().postFileTask(
            [self, job, stoken, domain] { job(stoken, domain); });
      });
}

HttpOperation& HttpUploadImpl::openOperation(std::string url, HeaderLines headers,
                                             std::string localPath) {
  const std::lock_guard lock(mutex_);
  operation_.emplace(std::move(url), std::move(headers), std::move(localPath),
                     kDefaultTimeoutSeconds);
  // A cancel() that came before the operation existed could only set the flag, so it is passed on
  // here.
  if (cancelled_) operation_->cancel();
  // The reference is used after the lock is released; a second emplace would destroy the operation
  // behind it.
  return *operation_;
}

void HttpUploadImplSmall::start(HttpCallbacks callbacks) {
  postWithToken(callbacks, [this, callbacks](const std::string& stoken, const std::string& domain) {
    HttpOperation& operation = openOperation(
        domain + "/uploadFile", {"Content-Type:multipart/form-data", "stoken:" + stoken, "Expect:"},
        localPath());
    operation.setFormFields(buildUploadFields(makeUploadFileInfo(localPath())));
    std::string response;
    const int status = operation.upload(response, callbacks.onProgress);
    callbacks.conclude(status, response);
  });
}

std::shared_ptr<HttpUploadImpl> makeUploadImpl(const std::string& localPath) {
  return std::make_shared<HttpUploadImplLarge>(localPath);
}

}  // namespace krel
