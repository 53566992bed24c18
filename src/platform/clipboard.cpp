#include "platform/clipboard.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <vector>

namespace lvrx::platform {
namespace {

using Clock = std::chrono::steady_clock;

// The data comes from the program that copied it, which may hang.
constexpr std::chrono::seconds kPatience{3};

// A program started without a shell, whose standard output is read through a pipe.
class Child {
 public:
  explicit Child(std::vector<const char*> arguments) {
    std::array<int, 2> ends{};
    if (pipe2(ends.data(), O_CLOEXEC) != 0) return;
    output_ = ends[0];

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    arguments.push_back(nullptr);
    const auto argv = const_cast<char* const*>(arguments.data());
    if (posix_spawnp(&pid_, argv[0], &actions, nullptr, argv, environ) != 0) pid_ = 0;
    posix_spawn_file_actions_destroy(&actions);
    close(ends[1]);
  }

  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  ~Child() {
    if (output_ >= 0) close(output_);
    if (pid_ == 0) return;
    kill(pid_, SIGKILL);
    TEMP_FAILURE_RETRY(waitpid(pid_, nullptr, 0));
  }

  // Everything that it writes; nothing when it did not start or has not finished by `deadline`.
  std::string readAll(Clock::time_point deadline) {
    std::string text;
    std::array<char, 4096> chunk;
    while (pid_ != 0 && awaitOutput(deadline)) {
      const ssize_t size = TEMP_FAILURE_RETRY(read(output_, chunk.data(), chunk.size()));
      if (size == 0) return text;
      if (size < 0) break;
      text.append(chunk.data(), static_cast<size_t>(size));
    }
    return {};
  }

 private:
  bool awaitOutput(Clock::time_point deadline) const {
    for (;;) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
      if (left.count() <= 0) return false;
      pollfd request{.fd = output_, .events = POLLIN};
      const int ready = poll(&request, 1, static_cast<int>(left.count()));
      if (ready >= 0 || errno != EINTR) return ready > 0;
    }
  }

  pid_t pid_ = 0;
  int output_ = -1;
};

}  // namespace

std::string readClipboard(const char* mimeType) {
  const std::vector<const char*> readers[] = {
      {"wl-paste", "--no-newline", "--type", mimeType},
      {"xclip", "-out", "-selection", "clipboard", "-target", mimeType},
  };
  for (const auto& reader : readers) {
    std::string data = Child(reader).readAll(Clock::now() + kPatience);
    if (!data.empty()) return data;
  }
  return {};
}

}  // namespace lvrx::platform
