#pragma once

#include <functional>
#include <string>
#include <utility>

#include "common/terror.h"

namespace lvrx {

// The callbacks of a caller's transfers; one handle may serve many. Each gets the transfer id and
// the key: the local path of an upload or the URL of a download. Any of them may be empty. They run
// on the thread of the transfer and may call the manager.
struct TFileCallbackHandle {
  using Text = const std::string&;
  // `extra` is the password of the zip that was sent, or empty.
  using UploadSuccess = std::function<void(Text id, Text key, Text url, Text extra)>;
  using DownloadSuccess = std::function<void(Text id, Text key, Text localPath)>;
  using Failure = std::function<void(Text id, Text key, const TError& error)>;
  // In steps of at least 2; 100 may come more than once. It must not wait for another thread that
  // calls the manager.
  using Progress = std::function<void(Text id, Text key, int percent)>;

  TFileCallbackHandle(UploadSuccess success, Failure failure, Progress progress)
      : onUploadSuccess(std::move(success)),
        onFailure(std::move(failure)),
        onProgress(std::move(progress)) {}
  TFileCallbackHandle(DownloadSuccess success, Failure failure, Progress progress)
      : onDownloadSuccess(std::move(success)),
        onFailure(std::move(failure)),
        onProgress(std::move(progress)) {}

  UploadSuccess onUploadSuccess;
  DownloadSuccess onDownloadSuccess;
  Failure onFailure;
  Progress onProgress;
};

}  // namespace lvrx
