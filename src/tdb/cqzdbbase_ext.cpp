#include "common/json.h"
#include "tdb/cqzdbbase.h"

namespace sqlitedb {
namespace {

Json::Value objectIn(std::string_view text) {
  Json::Value value = lvrx::parseJsonOrNull(text);
  return value.isObject() ? value : Json::Value(Json::objectValue);
}

}  // namespace

std::optional<std::string> CQZDBBase::readExt(std::string_view table, const Sql& condition) {
  std::string ext;
  const bool ran = forEachRowWhile(Sql("select ext from") + table + condition, [&](const Row& row) {
    ext = row.getText(0);
    return false;
  });
  return ran ? std::optional(ext) : std::nullopt;
}

bool CQZDBBase::writeExt(std::string_view table, const Sql& condition, const std::string& ext) {
  return update(table, {{"ext", ext}}, condition) >= 0;
}

bool CQZDBBase::mergeExt(std::string_view table, const Sql& condition, const std::string& json) {
  const auto guard = lock();
  const std::optional<std::string> stored = readExt(table, condition);
  if (!stored) return false;
  if (stored->empty()) return writeExt(table, condition, json);

  Json::Value ext = objectIn(*stored);
  const Json::Value added = objectIn(json);
  for (const std::string& name : added.getMemberNames()) ext[name] = added[name];
  return writeExt(table, condition, lvrx::styledJson(ext));
}

bool CQZDBBase::removeExtKey(std::string_view table, const Sql& condition, const std::string& key) {
  const auto guard = lock();
  Json::Value ext = objectIn(readExt(table, condition).value_or(""));
  return ext.removeMember(key, nullptr) && writeExt(table, condition, lvrx::styledJson(ext));
}

bool CQZDBBase::updateExtColumn(std::string_view table, const Sql& condition,
                                const std::string& key, const std::string& value) {
  const auto guard = lock();
  const std::optional<std::string> stored = readExt(table, condition);
  if (!stored) return false;
  Json::Value ext = objectIn(*stored);
  ext[key] = value;
  return writeExt(table, condition, lvrx::styledJson(ext));
}

}  // namespace sqlitedb
