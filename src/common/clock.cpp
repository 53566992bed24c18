/*
 * Reads the system and steady clocks as whole numbers, formats local time and puts the calling
 * thread to sleep.
 */
#include "common/clock.h"

#include <array>
#include <chrono>
#include <thread>

namespace lvrx {
namespace {

using namespace std::chrono;

template <typename Clock, typename Unit>
int64_t ticks() {
  // Rounds toward zero: 1999 ms after the epoch is 1 second.
  return duration_cast<Unit>(Clock::now().time_since_epoch()).count();
}

}  // namespace

int64_t nowMillis() { return ticks<system_clock, milliseconds>(); }
int64_t nowSeconds() { return ticks<system_clock, seconds>(); }
int64_t steadyMillis() { return ticks<steady_clock, milliseconds>(); }

std::string formatLocalTime(std::time_t time, const char* format) {
  std::tm local;
  // localtime_r() fills our own struct, whereas localtime() shares one between threads.
  if (!localtime_r(&time, &local)) return "";
  std::array<char, 256> text;
  // strftime() gives 0 when the text does not fit in the 256 characters with its NUL, and the
  // result is then empty.
  return {text.data(), std::strftime(text.data(), text.size(), format, &local)};
}

std::string nowText() { return formatLocalTime(nowSeconds(), "%Y/%m/%d %H:%M:%S"); }

void sleepSeconds(int count) { std::this_thread::sleep_for(seconds(count)); }
void sleepMillis(int count) { std::this_thread::sleep_for(milliseconds(count)); }

}  // namespace lvrx
