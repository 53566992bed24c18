// Second opinions on cryptography: the openssl program and the stand-in service's implementation.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/command.h"
#include "support/sourcepath.h"

namespace lvrx::test {

// The output of a program that has to succeed.
inline std::string outputOf(std::vector<std::string> command, std::string_view input) {
  const CommandResult result = runCommand(std::move(command), input);
  EXPECT_EQ(result.status, 0) << result.errors;
  return result.output;
}

inline std::string openssl(std::vector<std::string> arguments, std::string_view input = {}) {
  arguments.insert(arguments.begin(), "openssl");
  return outputOf(std::move(arguments), input);
}

// The result of `function(key, data, signature)` of tests/service/crypto.js.
inline std::string serviceCrypto(const std::string& function, const std::string& key,
                                 std::string_view data, const std::string& signature = {}) {
  const std::string script = R"(
    const [, file, name, key, signature] = process.argv;
    const result = require(file)[name](key, require('fs').readFileSync(0), signature);
    process.stdout.write(Buffer.isBuffer(result) ? result : String(result));)";
  return outputOf(
      {"node", "-e", script, sourcePath("tests/service/crypto.js"), function, key, signature},
      data);
}

}  // namespace lvrx::test
