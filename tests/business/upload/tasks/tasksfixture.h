#pragma once

#include <gmock/gmock.h>

#include <filesystem>

#include "business/upload/outcomes.h"
#include "business/upload/tasks/httpmanager.h"
#include "common/encoding.h"
#include "common/files.h"
#include "common/json.h"
#include "common/settings.h"
#include "http/httpconfig.h"
#include "support/noise.h"
#include "support/standinservice.h"
#include "support/tempdir.h"

namespace krel::test {

using lvrx::test::Outcome;

// The token and the state database belong to the process, and so do the service and the working
// directory of these tests.
class HttpTasks : public ::testing::Test {
 protected:
  using Text = const std::string&;

  static lvrx::test::StandInService& service() {
    static lvrx::test::StandInService instance;
    return instance;
  }

  static const lvrx::test::TempDir& workingDirectory() {
    static const lvrx::test::TempDir instance;
    return instance;
  }

  static void useService(Text url, Text folder) {
    std::filesystem::current_path(folder);
    // The variable names the host "tokens", and the next line maps that name to the service's URL,
    // so both are needed to reach it.
    setenv(lvrx::settings::kTokenDomain.variable, "tokens", 1);
    HttpConfig::getInstance().addDomainIp("tokens", {url});
  }

  void SetUp() override {
    useService(service().endpoint("http"), workingDirectory().path());
    // The service outlives a test, so a fault left unused would otherwise answer a request of the
    // next one.
    for (const char* call : {"http.requests.clear", "http.fault.clear"}) service().call(call);
  }

  // Answers the next request for `path` with `body`.
  static void answer(Text path, Text body) {
    Json::Value fault;
    fault["kind"] = "answer";
    fault["match"]["path"] = path;
    fault["body"] = body;
    service().call("http.fault", fault);
  }

  HttpCallbacks record(Text id) {
    // The captures copy id, because the parameter is a reference that may be gone when a callback
    // runs.
    return {[=, this](Text result) {
              outcomes_.end(id, {{}, result});
            },
            [=, this](const lvrx::TError& error) { outcomes_.end(id, {error}); },
            [=, this](double, double now) { outcomes_.advance(id, static_cast<int>(now)); }};
  }

  lvrx::test::TempDir files_;
  lvrx::test::Outcomes outcomes_;
  HttpManagerImpl& manager_ = HttpManagerImpl::getInstance();
};

}  // namespace krel::test
