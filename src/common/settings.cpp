#include "common/settings.h"

#include <charconv>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

#include "platform/system.h"

namespace lvrx::settings {
namespace {

struct UnitFactor {
  char letter;
  int64_t factor;
};
constexpr UnitFactor kSizeUnits[] = {{'K', kKiB}, {'M', kMiB}, {'G', kGiB}};

int64_t factorOf(std::string_view& text, Unit unit) {
  if (unit != Unit::Bytes || text.empty()) return 1;
  const char last = static_cast<char>(text.back() & ~0x20);  // ASCII upper case.
  for (const auto& [letter, factor] : kSizeUnits) {
    if (last != letter) continue;
    text.remove_suffix(1);
    return factor;
  }
  return 1;
}

// Refused values, warned of once each; held until there is a sink.
class Warnings {
 public:
  void refuse(const char* variable, const std::string& value, std::string text) {
    std::function<void(const std::string&)> sink;
    {
      const std::lock_guard lock(mutex_);
      if (!warned_.emplace(variable, value).second) return;
      if (!sink_) return held_.push_back(std::move(text));
      sink = sink_;
    }
    sink(text);
  }

  void setSink(std::function<void(const std::string&)> sink) {
    std::vector<std::string> held;
    {
      const std::lock_guard lock(mutex_);
      sink_ = sink;
      held.swap(held_);
    }
    if (sink) {
      for (const std::string& text : held) sink(text);
    }
  }

 private:
  std::mutex mutex_;
  std::set<std::pair<std::string, std::string>> warned_;
  std::vector<std::string> held_;
  std::function<void(const std::string&)> sink_;
};

Warnings& warnings() {
  static Warnings* const instance = new Warnings;  // Settings are read until the process ends.
  return *instance;
}

// The variable's value when it is set; nothing when it is unset or empty.
std::optional<std::string> setValue(const char* variable) {
  std::string value = platform::getEnvOr(variable, "");
  if (value.empty()) return std::nullopt;
  return value;
}

}  // namespace

std::string Setting::value() const { return platform::getEnvOr(variable, defaultValue); }

std::optional<int64_t> parseNumber(std::string_view text, Unit unit, int64_t least, int64_t most) {
  const int64_t factor = factorOf(text, unit);
  if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
  int64_t number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (number > most / factor) return std::nullopt;
  number *= factor;
  if (number < least) return std::nullopt;
  return number;
}

void setWarningSink(std::function<void(const std::string&)> sink) {
  warnings().setSink(std::move(sink));
}

int64_t NumberSetting::value() const {
  const auto text = setValue(variable);
  if (!text) return defaultValue;
  if (const auto number = parseNumber(*text, unit, least, most)) return *number;
  const char* units = unit == Unit::Bytes ? " (bytes, or with K, M or G)" : " (seconds)";
  warnings().refuse(variable, *text,
                    std::string(variable) + "=\"" + *text + "\" is no whole number from " +
                        std::to_string(least) + " to " + std::to_string(most) + units +
                        "; the default " + std::to_string(defaultValue) + " holds");
  return defaultValue;
}

bool FlagSetting::value() const {
  const auto text = setValue(variable);
  if (!text) return defaultValue;
  if (*text == "0" || *text == "1") return *text == "1";
  warnings().refuse(variable, *text,
                    std::string(variable) + "=\"" + *text + "\" is neither 0 nor 1; the default " +
                        (defaultValue ? "1" : "0") + " holds");
  return defaultValue;
}

}  // namespace lvrx::settings
