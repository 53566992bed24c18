#include "http/replylimits.h"

#include <algorithm>
#include <utility>

#include "common/settings.h"

namespace krel {
namespace {

using Clock = std::chrono::steady_clock;

// No deadline: the far future.
thread_local Clock::time_point threadDeadline = Clock::time_point::max();

}  // namespace

int64_t replyByteLimit() { return lvrx::settings::kReplyLimit.value(); }

int64_t downloadByteLimit() { return lvrx::settings::kDownloadLimit.value(); }

std::streamsize LimitedStreamBuffer::xsputn(const char* bytes, std::streamsize count) {
  if (announced_) {
    if (const int64_t size = announced_(); size >= 0) left_ = size;
    announced_ = nullptr;
  }
  const std::streamsize taken = std::min<std::streamsize>(count, left_);
  if (taken < count) exceeded_ = true;
  const std::streamsize written = taken > 0 ? target_.sputn(bytes, taken) : 0;
  left_ -= written;
  return written;
}

LimitedStreamBuffer::int_type LimitedStreamBuffer::overflow(int_type byte) {
  if (traits_type::eq_int_type(byte, traits_type::eof())) return traits_type::not_eof(byte);
  const char character = traits_type::to_char_type(byte);
  return xsputn(&character, 1) == 1 ? byte : traits_type::eof();
}

RequestDeadline::RequestDeadline(std::chrono::milliseconds budget) : previous_(threadDeadline) {
  threadDeadline = std::min(previous_, Clock::now() + budget);
}

RequestDeadline::~RequestDeadline() { threadDeadline = previous_; }

SharedWork::SharedWork() : previous_(std::exchange(threadDeadline, Clock::time_point::max())) {}

SharedWork::~SharedWork() { threadDeadline = previous_; }

std::chrono::milliseconds RequestDeadline::limit(std::chrono::milliseconds timeout) {
  if (threadDeadline == Clock::time_point::max()) return timeout;
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(threadDeadline - Clock::now());
  const auto cut = std::max(left, std::chrono::milliseconds(1));  // Zero would mean no limit.
  return timeout.count() > 0 ? std::min(timeout, cut) : cut;
}

bool RequestDeadline::passed() { return Clock::now() >= threadDeadline; }

std::chrono::milliseconds RequestDeadline::commandBudget() {
  return std::chrono::seconds(lvrx::settings::kCommandHttpSeconds.value());
}

}  // namespace krel
