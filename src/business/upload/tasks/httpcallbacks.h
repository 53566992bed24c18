#pragma once

#include <functional>
#include <string>

#include "common/terror.h"
#include "http/httptypes.h"

namespace krel {

// The outcome of a task. A callback that is not set is skipped.
struct HttpCallbacks {
  void succeed(const std::string& result) const {
    if (onSuccess) onSuccess(result);
  }
  void fail(const lvrx::TError& error) const {
    if (onFailure) onFailure(error);
  }
  void progress(double total, double now) const {
    if (onProgress) onProgress(total, now);
  }
  // A status of 200 is a success, anything else a failure; both carry the reply's text.
  void conclude(int status, const std::string& response) const {
    status == kHttpOk ? succeed(response) : fail({status, response});
  }

  // The body of a request's reply, the URL of an upload or the save path of a download.
  std::function<void(const std::string& result)> onSuccess;
  std::function<void(const lvrx::TError& error)> onFailure;
  ProgressFunction onProgress;
};

}  // namespace krel
