#pragma once

#include <json/json.h>
#include <sys/types.h>

#include <cstdio>
#include <memory>
#include <mutex>
#include <string>

namespace lvrx::test {

// The stand-in service (tests/service/README.md) in a child process, for the object's lifetime.
// Failures, a control call's error among them, throw std::runtime_error and so fail the test.
class StandInService {
 public:
  StandInService();
  ~StandInService();

  // An announced endpoint; that of "http" is "http://127.0.0.1:PORT".
  std::string endpoint(const std::string& name) const;
  std::string url(const std::string& path) const { return endpoint("http") + path; }

  // Makes a control call and returns its result. Calls from several threads run one at a time.
  Json::Value call(const std::string& name, const Json::Value& args = {});
  // The same with the arguments as JSON text: call("http.fault", R"({"kind": "drop"})").
  Json::Value call(const std::string& name, const char* args);

 private:
  Json::Value readMessage();

  std::mutex mutex_;
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> channel_{nullptr, std::fclose};
  pid_t child_ = 0;
  Json::Value endpoints_;
};

}  // namespace lvrx::test
