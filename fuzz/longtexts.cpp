// A message's content as the index cuts its long texts before parsing it.
#include <json/json.h>

#include "chat/ftsdb/shortenedjson.h"
#include "common/json.h"
#include "fuzz/support/target.h"

namespace lvrx::fuzz {
namespace {

void cutStrings(Json::Value& value, size_t kept) {
  if (value.isString()) value = value.asString().substr(0, kept);
  for (Json::Value& member : value) cutStrings(member, kept);
}

// The parse of `json`, with each string value in its root, at any depth, cut to its first `kept`
// bytes; "" for an error, or a root that is not an object.
std::string parsedAndCut(std::string_view json, size_t kept) {
  Json::Value object;
  if (!parseJson(json, object).isSuccess() || !object.isObject()) return "";
  cutStrings(object, kept);
  return writeCompactJson(object);
}

}  // namespace

Seeds setUp() {
  return {R"(3{"text":"abc\u00e9\ud83d\ude00\n\"xyz","n":{"a":"abcdef"},"l":["abcdef"]})",
          "1 {\"a\" : \"abcdef\" , \"b\":\"\xe5\xbc\xa0\xe4\xb8\x89\"} \"trailing\""};
}

// The first byte is how many bytes are kept.
void run(std::string_view input) {
  if (input.empty()) return;
  const size_t kept = static_cast<unsigned char>(input[0]) % 16;
  const std::string_view json = input.substr(1);
  const std::optional<std::string> shortened = shortenLongTexts(json, kept);
  if (!shortened) return;
  check(shortened->size() < json.size());
  check(parsedAndCut(*shortened, kept) == parsedAndCut(json, kept));
}

}  // namespace lvrx::fuzz
