#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "chat/search/flatscanner.h"

namespace lvrx {

// A JSON object of texts, integers, booleans and nulls, such as a stored row, read without building
// a tree. Its reads give what the readers of common/json.h give for the same text.
class FlatRow {
 public:
  using Text = FlatText;
  using Scalar = FlatScalar;

  // Nothing for any other text, and where this reading could differ from the library's: a nested
  // value, a number that is no plain integer of 64 bits. A text with \u escapes is not decoded:
  // read() gives false for it.
  static std::optional<FlatRow> scan(std::string_view text);

  // For the texts that scan() takes, hands `visit` each member's name and value, which are valid
  // during the call; `visit` gives false to stop. False when stopped and for the other texts.
  template <typename Visit>
  static bool forEachMember(std::string_view text, Visit visit) {
    FlatScanner scanner(text);
    if (!scanner.skipTo('{')) return false;
    if (scanner.skipTo('}')) return true;
    Scalar value;
    do {
      Text name;
      if (!scanner.text(name) || name.escaped || !scanner.skipTo(':') || !scanner.scalar(value) ||
          !visit(name.raw, value)) {
        return false;
      }
    } while (scanner.skipTo(','));
    return scanner.skipTo('}');
  }

  static std::string decoded(const Text& text);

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

  // The conversions of read(), for a member's value or none.
  static bool readText(const Scalar* value, std::string& field);
  static bool readNumber(const Scalar* value, int64_t& field);

 private:
  struct Member {
    explicit Member(std::string_view name) : name(name) {}
    std::string_view name;
    Scalar value;
  };

  const Scalar* find(std::string_view column) const;
  bool readText(std::string_view column, std::string& field) const {
    return readText(find(column), field);
  }
  bool readNumber(std::string_view column, int64_t& field) const {
    return readNumber(find(column), field);
  }

  std::vector<Member> members_;
};

}  // namespace lvrx
