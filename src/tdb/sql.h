#pragma once

#include <concepts>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace sqlitedb {

// What SQLite stores as an integer: integers, bools and enums.
template <typename T>
concept Integer = std::integral<T> || std::is_enum_v<T>;

template <typename T>
concept Text = std::convertible_to<const T&, std::string_view>;

// A value on its way to a statement's parameter. It owns its text, so temporaries are safe.
class ColumnValue {
 public:
  using Variant = std::variant<std::nullptr_t, int64_t, double, std::string>;

  ColumnValue() = default;  // NULL
  ColumnValue(Integer auto number) : value_(static_cast<int64_t>(number)) {}
  ColumnValue(double number) : value_(number) {}
  ColumnValue(const Text auto& text) : value_(std::string(text)) {}

  const Variant& value() const { return value_; }
  bool operator==(const ColumnValue&) const = default;

 private:
  Variant value_;
};

using ColumnMap = std::map<std::string, ColumnValue, std::less<>>;

// A statement, or a piece of one, with the values of its `?` placeholders:
//
//   db.execSql({"delete from BizCard where cardId = ?", id});
//   Sql query = "select * from " + table + Sql("where sessionId = ?", id) + "order by seqId";
//
// The text is always the program's own. Whatever comes from outside goes in as a value.
class Sql {
 public:
  Sql() = default;

  template <std::convertible_to<ColumnValue>... Values>
  Sql(const Text auto& text, const Values&... values)
      : text_(text), values_{ColumnValue(values)...} {}

  Sql(std::string text, std::vector<ColumnValue> values)
      : text_(std::move(text)), values_(std::move(values)) {}

  // "(?,?,...)" with one value for each item. SQLite takes 32,766 values at least; cut lists that
  // can grow without bound with `inBatches`.
  static Sql list(const auto& items) {
    Sql sql("(");
    for (const auto& item : items) {
      sql.text_ += sql.values_.empty() ? "?" : ",?";
      sql.values_.emplace_back(item);
    }
    sql.text_ += ')';
    return sql;
  }

  // Pieces are joined by a space.
  Sql& operator+=(const Sql& tail);
  friend Sql operator+(Sql head, const Sql& tail) {
    head += tail;
    return head;
  }

  const std::string& text() const { return text_; }
  const std::vector<ColumnValue>& values() const { return values_; }

 private:
  std::string text_;
  std::vector<ColumnValue> values_;
};

// `items` as `Sql::list`s of at most 1024 values, in order; none for no items.
std::vector<Sql> inBatches(const auto& items) {
  constexpr size_t kBatchSize = 1024;
  std::vector<Sql> lists;
  std::vector<ColumnValue> batch;
  for (const auto& item : items) {
    batch.emplace_back(item);
    if (batch.size() < kBatchSize) continue;
    lists.push_back(Sql::list(batch));
    batch.clear();
  }
  if (!batch.empty()) lists.push_back(Sql::list(batch));
  return lists;
}

// `text` as a part of a LIKE pattern in which "%", "_" and "\" stand for themselves.
std::string escapeLike(std::string_view text);

// "like ?" for a pattern whose outside parts went through `escapeLike`.
Sql like(std::string_view pattern);

// "like ?" that matches wherever `keyword` occurs, ASCII letters in either case.
Sql likeContaining(std::string_view keyword);

// `text` with every single quote doubled.
std::string escapeSql(std::string_view text);

// The statement with each `?` outside quotes replaced by its value as an SQL literal, a text quoted
// as sqlite3's "%Q" quotes it: for statements that cannot take parameters, as a trigger's body.
// None when the placeholders and values do not pair up, a placeholder is numbered, or a text holds
// a NUL.
std::optional<std::string> inlined(const Sql& sql);

}  // namespace sqlitedb
