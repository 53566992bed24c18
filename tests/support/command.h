#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lvrx::test {

struct CommandResult {
  int status = -1;  // The exit code; -1 when the program did not start or died by a signal.
  std::string output;
  std::string errors;
};

// Runs a program from PATH to its end, without a shell:  runCommand({"openssl", "sha256"}, "abc")
CommandResult runCommand(std::vector<std::string> arguments, std::string_view input = {});

}  // namespace lvrx::test
