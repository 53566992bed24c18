/*
 * Builds SQL as text with `?` placeholders beside their values, joins such pieces, and can write
 * the values into the text itself. `inlined` walks the text once, pairs placeholders and values by
 * order alone, and has `literal` spell each value. The LIKE helpers escape a keyword and pass the
 * whole pattern on as a value.
 */
#include "tdb/sql.h"

#include <sqlite3.h>

#include <cctype>
#include <memory>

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

std::optional<std::string> literal(const ColumnValue& value) {
  if (std::holds_alternative<std::nullptr_t>(value.value())) return "NULL";
  if (const auto* number = std::get_if<int64_t>(&value.value())) return std::to_string(*number);
  std::unique_ptr<char, decltype(&sqlite3_free)> text(nullptr, sqlite3_free);
  if (const auto* real = std::get_if<double>(&value.value())) {
    // Seventeen significant digits bring a double back unchanged, and "!" keeps a decimal point,
    // so 2.0 does not turn into the integer 2.
    text.reset(sqlite3_mprintf("%!.17g", *real));
  } else {
    const std::string& chars = std::get<std::string>(value.value());
    // "%Q" reads up to the first NUL, so the rest of the text would be lost silently.
    if (chars.find('\0') != std::string::npos) return std::nullopt;
    text.reset(sqlite3_mprintf("%Q", chars.c_str()));
  }
  if (!text) return std::nullopt;
  return std::string(text.get());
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

std::optional<std::string> inlined(const Sql& sql) {
  std::string result;
  size_t next = 0;
  char quote = 0;  // The quote that the text is inside, if any.
  const std::string& text = sql.text();
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quote != 0 || c != '?') {
      // A doubled quote closes and reopens at once, so `'it''s ?'` keeps its question mark as
      // text.
      if (c == quote) {
        quote = 0;
      } else if (quote == 0 && (c == '\'' || c == '"')) {
        quote = c;
      }
      result += c;
      continue;
    }
    if (next == sql.values().size() ||
        (i + 1 < text.size() && std::isdigit(static_cast<unsigned char>(text[i + 1])))) {
      return std::nullopt;
    }
    // Only the statement's text is scanned, so a question mark inside a value is not taken for a
    // placeholder.
    const std::optional<std::string> value = literal(sql.values()[next++]);
    if (!value) return std::nullopt;
    result += *value;
  }
  if (next != sql.values().size()) return std::nullopt;
  return result;
}

}  // namespace sqlitedb
