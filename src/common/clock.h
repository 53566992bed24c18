#pragma once

#include <cstdint>
#include <ctime>
#include <string>

namespace lvrx {

// Wall-clock time since the Unix epoch.
int64_t nowMillis();
int64_t nowSeconds();

// Milliseconds on a clock that nobody can set; for intervals and time-outs.
int64_t steadyMillis();

// `time` in the local zone, in a format of strftime.
std::string formatLocalTime(std::time_t time, const char* format);

// The local time as "2024/03/05 07:08:09".
std::string nowText();

void sleepSeconds(int seconds);
void sleepMillis(int milliseconds);

}  // namespace lvrx
