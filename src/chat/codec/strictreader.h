#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/json.h"

namespace lvrx {

// Reads a reply that must be taken whole or not at all. It converts like the readers of
// common/json.h, but remembers the first member that cannot be converted, so that a caller reads
// everything, then looks at `ok`, and only then stores anything.
class StrictReader {
 public:
  bool ok() const { return error_.code == kOk; }
  // Code -1 with the JSON library's message; a success while `ok`.
  const TError& error() const { return error_; }

  // A member of any type; null when it is missing. `object` must be an object or null.
  const Json::Value& child(const Json::Value& object, const char* key);

  std::vector<std::string> texts(const Json::Value& array);
  std::string text(const Json::Value& object, const char* key, const std::string& fallback = {});
  int number(const Json::Value& object, const char* key, int fallback = 0);
  int64_t number64(const Json::Value& object, const char* key);
  bool flag(const Json::Value& object, const char* key);

 private:
  template <typename T>
  T convert(const Json::Value& value);
  template <typename T>
  T read(const Json::Value& object, const char* key, T fallback);
  void fail(const Json::Exception& exception);

  TError error_;
};

}  // namespace lvrx
