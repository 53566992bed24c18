#pragma once

#include <rapidjson/fwd.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace lvrx {

// A JSON object that JavaScript wrote, read by member name. Nothing is converted: a member of
// another type than the one asked for counts as missing, so "7", 7.0 and true are no integers.
// Texts end at their first NUL character. Copies are cheap and may outlive the command.
class Params {
 public:
  static constexpr int kMaxDepth = 1000;

  // An object without members.
  Params();

  // Nothing unless `text` is one object in strict JSON, nested at most kMaxDepth deep.
  static std::optional<Params> parse(const std::string& text);

  bool has(std::string_view name) const;
  bool isArray(std::string_view name) const;
  bool isBool(std::string_view name) const;

  std::optional<std::string> findString(std::string_view name) const;
  std::optional<int> findInt(std::string_view name) const;
  std::optional<Params> findObject(std::string_view name) const;

  std::string getStringParam(std::string_view name, std::string_view fallback = {}) const;
  int getIntParam(std::string_view name, int fallback = 0) const;
  int64_t getInt64Param(std::string_view name, int64_t fallback = 0) const;
  bool getBoolParam(std::string_view name, bool fallback = false) const;

  // A flag that travels as an integer: true when it is there and not 0.
  bool getFlagParam(std::string_view name) const { return getIntParam(name) != 0; }

  // The text `name` inside the object `section`.
  std::string getSectionStringParam(std::string_view section, std::string_view name,
                                    std::string_view fallback = {}) const;

  // The elements of an array; those of another type are skipped.
  std::vector<std::string> getStringArrayParam(std::string_view name) const;
  std::set<std::string> getStringSetParam(std::string_view name) const;
  std::set<int> getIntSetParam(std::string_view name) const;
  std::vector<Params> getObjectArrayParam(std::string_view name) const;

  // A copy in which the member `name` is this text; a new member comes last.
  Params withString(std::string_view name, std::string_view text) const;

  // The object as text again, its members in the order in which they were given.
  std::string toCompactText() const;
  std::string toPrettyText() const;

 private:
  explicit Params(std::shared_ptr<const rapidjson::Value> object);

  // A null value when there is no such member.
  const rapidjson::Value& member(std::string_view name) const;

  std::shared_ptr<const rapidjson::Value> object_;  // Shares ownership of the whole document.
};

}  // namespace lvrx
