#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <streambuf>

namespace krel {

// The most bytes that a reply read into memory may have; a longer one fails the exchange with
// kHttpTooLarge. The settings may lower or raise it.
int64_t replyByteLimit();
// The same for a download whose server announces no size.
int64_t downloadByteLimit();
// A download may be as large as its server announces, below the 2 GiB that a file's size holds.
inline constexpr int64_t kLargestDownloadBytes = (int64_t{1} << 31) - 1;

// A stream buffer that passes at most `limit` bytes on to `target` and refuses the rest.
class LimitedStreamBuffer final : public std::streambuf {
 public:
  // Before the first byte passes, `announced` may give a size (negative when none is known) that
  // replaces the limit.
  LimitedStreamBuffer(std::streambuf& target, int64_t limit,
                      std::function<int64_t()> announced = {})
      : target_(target), left_(limit), announced_(std::move(announced)) {}

  bool exceeded() const { return exceeded_; }

 protected:
  std::streamsize xsputn(const char* bytes, std::streamsize count) override;
  int_type overflow(int_type byte) override;
  int sync() override { return target_.pubsync(); }

 private:
  std::streambuf& target_;
  int64_t left_;
  std::function<int64_t()> announced_;  // Asked once, then dropped.
  bool exceeded_ = false;
};

// Bounds the time that the requests of one command take together, while it lives on the command's
// thread: each request's own time-out, an upload's included, is cut to what is left, and once
// nothing is left a request times out at once. Scopes nest, and the nearest end counts. Work that
// other threads share, and wait on, runs in a SharedWork scope instead.
class RequestDeadline {
 public:
  explicit RequestDeadline(std::chrono::milliseconds budget);
  ~RequestDeadline();
  RequestDeadline(const RequestDeadline&) = delete;
  RequestDeadline& operator=(const RequestDeadline&) = delete;

  // `timeout` (zero for none) cut to this thread's deadline; zero when there is neither.
  static std::chrono::milliseconds limit(std::chrono::milliseconds timeout);
  // Whether this thread has a deadline that has passed.
  static bool passed();
  // How long a command may wait on the HTTP services in all, from the settings.
  static std::chrono::milliseconds commandBudget();

 private:
  using Clock = std::chrono::steady_clock;
  Clock::time_point previous_;
};

// Lifts the thread's deadline while it lives, for a request that others wait on too, such as a
// router load: its own time-out judges it, not the budget of the command that happened to start it.
class SharedWork {
 public:
  SharedWork();
  ~SharedWork();
  SharedWork(const SharedWork&) = delete;
  SharedWork& operator=(const SharedWork&) = delete;

 private:
  std::chrono::steady_clock::time_point previous_;
};

}  // namespace krel
