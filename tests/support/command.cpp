/*
 * Runs a program with its three standard streams redirected to files in a temporary folder, then
 * reads them back. Files, unlike pipes, cannot fill up and stall the child while the parent waits.
 */
#include "support/command.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "common/scopeexit.h"
#include "support/tempdir.h"

namespace lvrx::test {

CommandResult runCommand(std::vector<std::string> arguments, std::string_view input) {
  const TempDir streams;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const ScopeExit release([&] { posix_spawn_file_actions_destroy(&actions); });
  const auto redirect = [&](int descriptor, const std::string& path) {
    posix_spawn_file_actions_addopen(&actions, descriptor, path.c_str(), O_RDWR, 0);
  };
  redirect(STDIN_FILENO, streams.write("input", input));
  redirect(STDOUT_FILENO, streams.write("output", ""));
  redirect(STDERR_FILENO, streams.write("errors", ""));

  std::vector<char*> argv;
  // These pointers lead into the strings of arguments, which must stay unchanged until the spawn.
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);

  pid_t child = 0;
  if (posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
    // status keeps its default of -1.
    return {.errors = "cannot start " + arguments[0]};
  }
  int status = 0;
  // Waiting resumes after an interrupting signal; a child killed by one yields -1.
  const bool exited = TEMP_FAILURE_RETRY(waitpid(child, &status, 0)) == child && WIFEXITED(status);
  return {exited ? WEXITSTATUS(status) : -1, streams.read("output"), streams.read("errors")};
}

}  // namespace lvrx::test
