#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace lvrx {

// A JSON object of texts, integers, booleans and nulls, such as a stored row, read without building
// a tree. Its reads give what the readers of common/json.h give for the same text.
class FlatRow {
 public:
  // Nothing for any other text, and where this reading could differ from the library's: a nested
  // value, a \u escape, a number that is no plain integer of 64 bits.
  static std::optional<FlatRow> scan(std::string_view text);

  // A member that is missing reads as 0 or the empty text; the result is nothing where the library
  // would convert it in a way that this class does not, such as a number read as a text.
  template <typename Field>
  bool read(std::string_view column, Field& field) const {
    if constexpr (std::is_same_v<Field, std::string>) {
      return readText(column, field);
    } else {
      int64_t number = 0;
      if (!readNumber(column, number)) return false;
      field = static_cast<Field>(number);
      return true;
    }
  }

 private:
  using Scalar = std::variant<std::monostate, bool, int64_t, std::string_view, std::string>;
  struct Member {
    std::string_view name;
    Scalar value;
  };

  const Scalar* find(std::string_view column) const;
  bool readText(std::string_view column, std::string& field) const;
  bool readNumber(std::string_view column, int64_t& field) const;

  std::vector<Member> members_;
};

}  // namespace lvrx
