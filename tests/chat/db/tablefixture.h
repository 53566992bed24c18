#pragma once

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <utility>

#include "support/testdb.h"

namespace lvrx::test {

inline const std::string kAwkwardText = "It's \"你\"";
inline constexpr int64_t kLargeNumber = 9007199254740993;  // No double holds it.

template <typename Record>
std::shared_ptr<Record> shared(Record record) {
  return std::make_shared<Record>(std::move(record));
}

// One field of each record, with a blank between them.
std::string listOf(const auto& records, auto field) {
  std::ostringstream text;
  for (const char* separator = ""; const auto& record : records) {
    text << std::exchange(separator, " ") << std::invoke(field, record);
  }
  return text.str();
}

// The SQL of a trigger that makes every insert fail for which `condition` holds.
inline std::string refuseInserts(const std::string& table, const std::string& condition) {
  return "create trigger refuse before insert on " + table + " when " + condition +
         " begin select raise(abort, 'refused'); end";
}

}  // namespace lvrx::test
