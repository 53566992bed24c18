#pragma once

#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "common/terror.h"
#include "support/wait.h"

namespace lvrx::test {

struct Outcome {
  TError error;
  std::string result;  // A URL or a path.
  std::string extra;
};

// What the callbacks of transfers have heard, by transfer id.
class Outcomes {
 public:
  void end(const std::string& id, Outcome outcome) {
    const std::lock_guard lock(mutex_);
    EXPECT_TRUE(ended_.emplace(id, std::move(outcome)).second) << id << " ended twice";
  }

  void advance(const std::string& id, int amount) {
    const std::lock_guard lock(mutex_);
    progress_[id].push_back(amount);
  }

  bool hasEnded(const std::string& id) {
    const std::lock_guard lock(mutex_);
    return ended_.contains(id);
  }

  std::vector<int> progress(const std::string& id) {
    const std::lock_guard lock(mutex_);
    return progress_[id];
  }

  Outcome await(const std::string& id) {
    EXPECT_TRUE(waitUntil([&] { return hasEnded(id); })) << id;
    const std::lock_guard lock(mutex_);
    return ended_.at(id);
  }

  void awaitProgress(const std::string& id) {
    EXPECT_TRUE(waitUntil([&] { return !progress(id).empty(); })) << id;
  }

 private:
  std::mutex mutex_;
  std::map<std::string, Outcome> ended_;
  std::map<std::string, std::vector<int>> progress_;
};

}  // namespace lvrx::test
