#pragma once

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <utility>

namespace lvrx::test {

// Puts the write end of a pipe (or of a socket pair, as Node gives a child) in place of standard
// output for its lifetime. Nothing reads the other end unless the test does. Check results after
// its end: a test framework that prints into the full pipe would hang.
class UnreadStandardOutput {
 public:
  enum class Kind { Pipe, NonBlockingPipe, Socket };

  explicit UnreadStandardOutput(Kind kind = Kind::Pipe) {
    if (kind == Kind::Socket) {
      socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends_);
    } else {
      pipe2(ends_, O_CLOEXEC | (kind == Kind::NonBlockingPipe ? O_NONBLOCK : 0));
    }
    fcntl(ends_[0], F_SETFL, O_NONBLOCK);
    dup2(ends_[1], STDOUT_FILENO);
  }
  UnreadStandardOutput(const UnreadStandardOutput&) = delete;
  UnreadStandardOutput& operator=(const UnreadStandardOutput&) = delete;
  ~UnreadStandardOutput() {
    dup2(saved_, STDOUT_FILENO);
    for (const int descriptor : {saved_, ends_[0], ends_[1]}) close(descriptor);
  }

  int readEnd() const { return ends_[0]; }

  // Everything that waits in the pipe now.
  std::string drain() const {
    std::string content;
    char buffer[4096];
    for (ssize_t count; (count = read(ends_[0], buffer, sizeof buffer)) > 0;) {
      content.append(buffer, count);
    }
    return content;
  }

  // Leaves the pipe without a reader.
  void closeReadEnd() { close(std::exchange(ends_[0], -1)); }

 private:
  const int saved_ = dup(STDOUT_FILENO);
  int ends_[2] = {-1, -1};
};

}  // namespace lvrx::test
