#pragma once

#include <array>
#include <ctime>
#include <string_view>

#include "platform/signaltext.h"
#include "tlog/log.h"

// The shape of a log line. Everything here is safe in a signal handler.
namespace tlog {

struct LevelStyle {
  std::string_view word;
  std::string_view fileSuffix;
  std::string_view color;
};

inline constexpr std::array<LevelStyle, 4> kLevelStyles{{
    {"INFO", "", "\33[36m"},
    {"WARNING", "_warning", "\33[33m"},
    {"ERROR", "_error", "\33[31m"},
    {"FATAL", "_fatal", "\33[31m"},
}};
inline constexpr std::string_view kColorReset = "\33[0m";

constexpr size_t indexOf(LogLevel level) { return static_cast<size_t>(level); }
constexpr const LevelStyle& styleOf(LogLevel level) { return kLevelStyles.at(indexOf(level)); }

struct Origin {
  std::string_view file;
  std::string_view function;
  int line = 0;
};

struct ThreadIds {
  static ThreadIds current();  // Two system calls.

  uint32_t process;
  uint32_t thread;
};

// All that stands before the message; INFO lines leave the origin out:
//   [4711,4712] 2024-03-05 07:08:09 [1500]  file.cpp:function:42 WARNING
// The second bracket holds the milliseconds since the process's first line.
lvrx::platform::SignalText logLinePrefix(LogLevel level, const Origin& origin, const std::tm& time,
                                         ThreadIds ids = ThreadIds::current());

}  // namespace tlog
