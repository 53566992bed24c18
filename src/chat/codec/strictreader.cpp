/*
 * Reads JSON members and turns the library's exceptions into one remembered error, so that reading
 * goes on with empty values. The readers of single members share `read`, which fetches through
 * `child` and converts through `convert`.
 */
#include "chat/codec/strictreader.h"

namespace lvrx {

void StrictReader::fail(const Json::Exception& exception) {
  if (ok()) error_ = {kErrFailed, exception.what()};
}

const Json::Value& StrictReader::child(const Json::Value& object, const char* key) {
  try {
    // On a const value this inserts nothing: a missing key gives null, while an array or a text as
    // `object` throws.
    return object[key];
  } catch (const Json::Exception& exception) {
    fail(exception);
    return Json::Value::nullSingleton();
  }
}

template <typename T>
T StrictReader::convert(const Json::Value& value) {
  try {
    return value.as<T>();
  } catch (const Json::Exception& exception) {
    fail(exception);
    // A failed conversion ignores the caller's fallback: with fallback 5, {"n": "x"} reads as 0.
    return {};
  }
}

template <typename T>
T StrictReader::read(const Json::Value& object, const char* key, T fallback) {
  const Json::Value& value = child(object, key);
  // The lookup above runs first, so an `object` of the wrong kind is recorded before the fallback
  // is considered.
  return hasMember(object, key) ? convert<T>(value) : fallback;
}

std::vector<std::string> StrictReader::texts(const Json::Value& array) {
  std::vector<std::string> all;
  // An element that cannot be converted still adds an empty text.
  for (const Json::Value& element : elements(array)) all.push_back(convert<std::string>(element));
  return all;
}

std::string StrictReader::text(const Json::Value& object, const char* key,
                               const std::string& fallback) {
  return read(object, key, fallback);
}

int StrictReader::number(const Json::Value& object, const char* key, int fallback) {
  return read(object, key, fallback);
}

int64_t StrictReader::number64(const Json::Value& object, const char* key) {
  return read<int64_t>(object, key, 0);
}

bool StrictReader::flag(const Json::Value& object, const char* key) {
  return read(object, key, false);
}

}  // namespace lvrx
