#pragma once

#include <sys/resource.h>

#include <csignal>

namespace lvrx::test {

// A full disk for as long as it lives: the process's writes fail beyond `bytes` in any file.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &earlier_);
    const rlimit limit{bytes, earlier_.rlim_max};
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &earlier_);
    std::signal(SIGXFSZ, earlierHandler_);
  }

 private:
  rlimit earlier_{};
  void (*earlierHandler_)(int) = std::signal(SIGXFSZ, SIG_IGN);
};

}  // namespace lvrx::test
