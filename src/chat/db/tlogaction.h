#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lvrx {

// One typed value of an action. Only the field of its type has a meaning.
struct TLogValue {
  // The letters of the text form.
  enum class Type : char {
    Unset = 'V',
    Bool = 'B',
    Int = 'I',
    Long = 'L',
    Double = 'D',
    String = 'S',
  };

  bool operator==(const TLogValue&) const = default;

  Type type = Type::Unset;
  bool boolValue = false;
  int intValue = 0;
  int64_t longValue = 0;
  double doubleValue = 0;
  std::string stringValue;
};

// One row of the action log. `body` is the stored form of `values`: a JSON object of their text
// forms. The constructors make the one from the other; later changes are not carried over.
struct TLogAction {
  using Values = std::map<std::string, TLogValue>;

  // A body that is no JSON object gives no values.
  TLogAction(int type, std::string key, std::string body);
  TLogAction(int type, std::string key, Values values);
  // The first pair of a name counts.
  TLogAction(int type, std::string key,
             const std::vector<std::pair<std::string, TLogValue>>& pairs);

  // The text form is the type's letter, "_" and the value, a double with six significant digits.
  static std::string formatValue(const TLogValue& value);
  // Unset for an unknown letter, an empty value or a number out of range.
  static TLogValue parseValue(std::string_view text);

  int type;
  std::string key;
  std::string body;
  Values values;
};

}  // namespace lvrx
