#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "adapterbiz/eventposter.h"
#include "common/clock.h"
#include "common/terror.h"

namespace lvrx {

// The names under which one kind of upload reports.
struct UploadEvents {
  const char* finish;
  const char* progress;
};

inline constexpr UploadEvents kFileUploadEvents{"onUploadFinish", "onUploadProgress"};
inline constexpr UploadEvents kImageUploadEvents{"onUpload2Finish", "onUpload2Progress"};

// Turns the callbacks of file transfers into events, and takes a transfer that has ended out of
// the registry of transfertasks.h. A transfer's first progress report is sent, and then at most
// one in two clock seconds. Thread-safe.
class CQZFileListener {
 public:
  using Text = const std::string&;

  explicit CQZFileListener(EventPoster events, std::function<int64_t()> clockSeconds = nowSeconds);

  void onFileUploadBlk(UploadEvents kind, Text id, Text path, Text url, Text password);
  void onFileUploadFailureBlk(UploadEvents kind, Text id, Text path, const TError& error);
  void onFileUploadProgressBlk(UploadEvents kind, Text id, Text path, int percent);

  void onFileDownloadBlk(Text id, Text url, Text path);
  void onFileDownloadFailureBlk(Text id, Text url, const TError& error);
  void onFileDownloadProgressBlk(Text id, Text url, int percent);

 private:
  bool isProgressDue(Text id);
  void finish(const char* label, const char* name, Text id, Json::Value data);
  void post(const char* label, const char* name, Text id, Json::Value data) const;

  const EventPoster events_;
  const std::function<int64_t()> clockSeconds_;

  std::mutex mutex_;
  std::map<std::string, int64_t> progressTimes_;  // Of the last report sent, by transfer id.
};

}  // namespace lvrx
