// Fitting JSON into a budget of bytes.

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "chat/ftsdb/leadingrows.h"
#include "chat/ftsdb/shortenedjson.h"
#include "chat/model/leadingpart.h"
#include "common/json.h"

namespace lvrx {
namespace {

using Json::Value;

// What a number, a flag or a null counts for in a budget of bytes.
constexpr size_t kScalarBytes = 8;
// What a text's quotes count for, and a member's name besides its own bytes: a search answers the
// content as a text, in which each quote takes two bytes. Brackets and commas count one byte each,
// so that no value, not even an empty one, is free.
constexpr size_t kQuotesBytes = 4;
constexpr size_t kNameBytes = kQuotesBytes + 1;
constexpr size_t kBracketsBytes = 2;
constexpr size_t kCommaBytes = 1;

// What `value` counts for in a budget of bytes: about what its compact JSON takes in an answer.
// Counting stops once it passes `most`, so that a value nested a thousand deep is not counted
// again at each of its levels.
size_t textBytes(const Value& value, size_t most = SIZE_MAX) {
  if (value.isString()) {
    const char* begin = nullptr;
    const char* end = nullptr;
    value.getString(&begin, &end);
    return static_cast<size_t>(end - begin) + kQuotesBytes;
  }
  if (!value.isObject() && !value.isArray()) return kScalarBytes;
  size_t bytes = kBracketsBytes;
  for (auto member = value.begin(); member != value.end() && bytes <= most; ++member) {
    bytes += kCommaBytes + textBytes(*member, most - bytes);
    if (value.isObject()) bytes += member.name().size() + kNameBytes;
  }
  return bytes;
}

void take(size_t& budget, size_t bytes) { budget -= std::min(budget, bytes); }

// Cuts `value` so that it counts for at most about `budget` (see textBytes), each text cut to its
// leading part: an object keeps its smaller members first, and `first` before all, and leaves out
// those whose name no longer fits; an array leaves out what no longer fits. True when anything was
// cut.
bool fitTexts(Value& value, size_t& budget, std::string_view first = {}) {
  if (value.isArray()) {
    take(budget, kBracketsBytes);
    Value fitted(Json::arrayValue);
    bool isCut = false;
    for (Value& element : value) {
      if (budget == 0) {
        isCut = true;
        break;
      }
      take(budget, kCommaBytes);
      isCut = fitTexts(fitted.append(std::move(element)), budget) || isCut;
    }
    value = std::move(fitted);
    return isCut;
  }
  if (value.isObject()) {
    take(budget, kBracketsBytes);
    std::vector<std::pair<size_t, std::string>> members;  // Bytes and name.
    for (auto member = value.begin(); member != value.end(); ++member) {
      std::string name = member.name();
      // Members larger than the budget keep their order: the first of them takes what is left.
      const size_t bytes = name == first ? 0 : name.size() + textBytes(*member, budget);
      members.emplace_back(bytes, std::move(name));
    }
    std::ranges::stable_sort(members, {}, &std::pair<size_t, std::string>::first);
    Value fitted(Json::objectValue);
    bool isCut = false;
    for (const auto& member : members) {
      const std::string& name = member.second;
      const size_t nameBytes = kCommaBytes + name.size() + kNameBytes;
      if (nameBytes >= budget) {
        isCut = true;
        continue;
      }
      take(budget, nameBytes);
      isCut = fitTexts(fitted[name] = std::move(value[name]), budget) || isCut;
    }
    value = std::move(fitted);
    return isCut;
  }
  const char* begin = nullptr;
  const char* end = nullptr;
  if (!value.isString() || !value.getString(&begin, &end)) {
    take(budget, kScalarBytes);
    return false;
  }
  const auto size = static_cast<size_t>(end - begin);
  const size_t room = budget > kQuotesBytes ? budget - kQuotesBytes : 0;
  const size_t kept = std::min({size, kLeadingTextBytes, room});
  if (kept < size) value = leadingPart({begin, size}, kept);
  take(budget, textBytes(value));
  return kept < size;
}

}  // namespace

std::optional<std::string> fittedJson(std::string_view json, size_t& budget,
                                      std::string_view first) {
  if (json.size() <= std::min(budget, kLeadingTextBytes)) {  // No text in it is too long.
    take(budget, json.size());
    return std::nullopt;
  }
  const std::optional<std::string> shortened = shortenLongTexts(json, kLeadingTextBytes + 1);
  Value object = parseJsonOrNull(shortened ? *shortened : json);
  if (!object.isObject()) {
    std::string part = leadingPart(json, budget);
    take(budget, part.size());
    if (part.size() == json.size()) return std::nullopt;
    return part;
  }
  if (!fitTexts(object, budget, first)) return std::nullopt;
  return writeCompactJson(object);
}

std::optional<std::string> leadingContent(std::string_view content) {
  size_t budget = kIndexedContentBytes;
  return fittedJson(content, budget, content.find("\"text\"") != content.npos ? "text" : "desc");
}

}  // namespace lvrx
