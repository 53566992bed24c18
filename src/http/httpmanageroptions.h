#pragma once

#include <atomic>
#include <string>

#include "common/files.h"

namespace krel {

// The process's options for uploads and for the task-based HTTP manager. Thread-safe.
class HttpManagerOptions {
 public:
  static constexpr int kChunkAlignment = 4096;

  static HttpManagerOptions& getInstance() {
    static HttpManagerOptions instance;
    return instance;
  }

  // Both lie in the working directory and are created when missing.
  std::string getTempDownloadDir() const { return created("temp_downloads"); }
  std::string getUploadDbDir() const { return created("./"); }

  int getChunkSize() const { return chunkSize_; }
  // Rounds down to a multiple of kChunkAlignment.
  void setChunkSize(int bytes) { chunkSize_ = bytes - bytes % kChunkAlignment; }

  // Whether uploaded files are public.
  bool isPub() const { return true; }

 private:
  static std::string created(const std::string& folder) {
    lvrx::createDirectories(folder);
    return folder;
  }

  std::atomic<int> chunkSize_ = 25 * kChunkAlignment;
};

}  // namespace krel
