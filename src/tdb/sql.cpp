#include "tdb/sql.h"

namespace sqlitedb {
namespace {

std::string escaped(std::string_view text, std::string_view specials, char escape) {
  std::string result;
  for (const char c : text) {
    if (specials.find(c) != std::string_view::npos) result += escape;
    result += c;
  }
  return result;
}

}  // namespace

Sql& Sql::operator+=(const Sql& tail) {
  if (!text_.empty() && !tail.text_.empty()) text_ += ' ';
  text_ += tail.text_;
  values_.insert(values_.end(), tail.values_.begin(), tail.values_.end());
  return *this;
}

std::string escapeLike(std::string_view text) { return escaped(text, "%_\\", '\\'); }

Sql like(std::string_view pattern) { return {"like ? escape '\\'", pattern}; }

Sql likeContaining(std::string_view keyword) { return like("%" + escapeLike(keyword) + "%"); }

std::string escapeSql(std::string_view text) { return escaped(text, "'", '\''); }

}  // namespace sqlitedb
