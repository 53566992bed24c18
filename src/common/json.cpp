/*
 * Wraps jsoncpp so that parsing reports failure in a TError and typed reads answer with a
 * fallback, where the library would throw. Reads of a member look it up with findMember(), which
 * gives null for a missing key and for a value that is no object; those with a fallback pass that
 * null on to convert(). Both readers of server replies take code and message from one routine and
 * differ in whether the data is written out as text.
 */
#include "common/json.h"

#include <memory>
#include <sstream>
#include <utility>

#include "common/jsonvalue.h"

namespace lvrx {
namespace {

const Json::Value* findMember(const Json::Value& object, std::string_view key) {
  // The type is tested first because find() throws on a value such as an array or a string.
  return object.isObject() ? object.find(key.data(), key.data() + key.size()) : nullptr;
}

template <typename T>
T convert(const Json::Value* value, T fallback) {
  // Only a missing member ends here. A JSON null is a value and goes through as<T>(), so it gives
  // "", 0 or false and not the fallback.
  if (!value) return fallback;
  try {
    return value->as<T>();
  } catch (const Json::Exception&) {
    return fallback;
  }
}

// Never destroyed, since threads still use it while the process exits.
const Json::CharReaderBuilder& readerBuilder() {
  static const auto* const builder = new Json::CharReaderBuilder;
  return *builder;
}

int replyCode(const Json::Value& code) {
  if (code.isInt()) return code.asInt();
  if (!code.isString()) return kErrBadReply;
  std::istringstream text(code.asString());
  int number = 0;
  // Extraction stops at the first character that is no digit, so "200 OK" gives 200. A text
  // without a leading number, or with one too large for an int, gives kErrBadReply.
  return text >> number ? number : kErrBadReply;
}

// The code and message of a reply; `data` is its data unless the result says that it lacks them.
TError readServerStatus(const Json::Value& reply, bool requireData, const Json::Value*& data) {
  TError result(replyCode(member(reply, "code")), readString(reply, "message"));
  data = findMember(reply, "data");
  if (result.code >= kServerOk && result.code <= kLastServerOk) {
    if (requireData && !(data && isContainer(*data))) {
      // Cleared so that parseServerResult() writes no data into this error, which also replaces
      // the server's own message.
      data = nullptr;
      return {kErrJson, "can not find 'data' field"};
    }
    result.code = kOk;
  }
  return result;
}

}  // namespace

TError parseJson(std::string_view text, Json::Value& value) {
  const std::unique_ptr<Json::CharReader> reader(readerBuilder().newCharReader());
  std::string errors;
  try {
    bool parsed = reader->parse(text.data(), text.data() + text.size(), &value, &errors);
    // Looked for only when the reader fails, so that the texts that it reads cost no more.
    if (const auto quoted = parsed ? std::nullopt : quoteHugeNumbers(text)) {
      // {"a":1e400} fails at first and is read again as {"a":"1e400"}. Where no number needs
      // quotes, the first failure and its message stand.
      parsed = reader->parse(quoted->data(), quoted->data() + quoted->size(), &value, &errors);
    }
    return {parsed && isContainer(value) ? kOk : kErrJson, std::move(errors)};
  } catch (const Json::Exception& tooDeep) {
    // The exception may have left the tree half built, so the caller gets null instead.
    value = Json::Value();
    return {kErrJson, tooDeep.what()};
  }
}

Json::Value parseJsonOrNull(std::string_view text) {
  Json::Value value;
  // A well-formed scalar is a failure too, yet it has already been stored in `value`; hence the
  // fresh null.
  if (!parseJson(text, value).isSuccess()) return {};
  return value;
}

TError parseServerResult(const Json::Value& reply, bool requireData) {
  const Json::Value* data = nullptr;
  TError result = readServerStatus(reply, requireData, data);
  // `data` points into `reply`. It is written for a failing code as well, so that the details of
  // an error reach the caller.
  if (data) result.data = writeCompactJson(*data);
  return result;
}

TError parseServerStatus(const Json::Value& reply, bool requireData) {
  const Json::Value* data = nullptr;
  return readServerStatus(reply, requireData, data);
}

bool hasMember(const Json::Value& object, std::string_view key) {
  return findMember(object, key) != nullptr;
}

const Json::Value& member(const Json::Value& object, std::string_view key) {
  const Json::Value* found = findMember(object, key);
  // The singleton outlives the call, so the reference stays valid and can be passed to member()
  // again.
  return found ? *found : Json::Value::nullSingleton();
}

const Json::Value& elements(const Json::Value& value) {
  // One shared empty array, never destroyed, so that the returned reference does not dangle, even
  // while the process exits.
  static const auto* const none = new Json::Value(Json::arrayValue);
  return value.isArray() ? value : *none;
}

std::string stringOf(const Json::Value& value, std::string_view fallback) {
  return convert(&value, std::string(fallback));
}

int intOf(const Json::Value& value, int fallback) { return convert(&value, fallback); }
int64_t int64Of(const Json::Value& value, int64_t fallback) { return convert(&value, fallback); }
uint64_t uint64Of(const Json::Value& value, uint64_t fallback) { return convert(&value, fallback); }

std::string readString(const Json::Value& object, std::string_view key, std::string_view fallback) {
  return convert(findMember(object, key), std::string(fallback));
}

std::string_view readStringView(const Json::Value& object, std::string_view key) {
  const Json::Value* found = findMember(object, key);
  const char* begin = nullptr;
  const char* end = nullptr;
  // Taking both bounds keeps the full length of a text that contains a zero byte.
  if (!found || !found->isString() || !found->getString(&begin, &end)) return {};
  return {begin, static_cast<size_t>(end - begin)};
}

int readInt(const Json::Value& object, std::string_view key, int fallback) {
  return convert(findMember(object, key), fallback);
}

int64_t readInt64(const Json::Value& object, std::string_view key, int64_t fallback) {
  return convert(findMember(object, key), fallback);
}

uint64_t readUInt64(const Json::Value& object, std::string_view key, uint64_t fallback) {
  return convert(findMember(object, key), fallback);
}

bool readBool(const Json::Value& object, std::string_view key, bool fallback) {
  return convert(findMember(object, key), fallback);
}

const Json::Value& readArray(const Json::Value& object, std::string_view key) {
  return elements(member(object, key));
}

std::vector<std::string> stringsOf(const Json::Value& array) {
  std::vector<std::string> strings;
  // An element that cannot be converted becomes "" and is not dropped, so positions still match
  // those in the array.
  for (const Json::Value& element : elements(array)) strings.push_back(stringOf(element));
  return strings;
}

}  // namespace lvrx
