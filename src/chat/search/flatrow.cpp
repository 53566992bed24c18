#include "chat/search/flatrow.h"

#include <charconv>

namespace lvrx {
namespace {

// Reads one JSON token at a time; false at anything that it does not take.
class Scanner {
 public:
  explicit Scanner(std::string_view text) : text_(text) {}

  bool skipTo(char wanted) {
    skipBlanks();
    if (at_ >= text_.size() || text_[at_] != wanted) return false;
    ++at_;
    return true;
  }

  bool peekIs(char wanted) {
    skipBlanks();
    return at_ < text_.size() && text_[at_] == wanted;
  }

  // A text without \u escapes: a view where it has no escapes at all.
  template <typename Out>
  bool text(Out& out) {
    if (!skipTo('"')) return false;
    const size_t begin = at_;
    const size_t end = text_.find_first_of("\"\\", begin);
    if (end == std::string_view::npos) return false;
    if (text_[end] == '"') {
      at_ = end + 1;
      out = text_.substr(begin, end - begin);
      return true;
    }
    std::string decoded(text_.substr(begin, end - begin));
    for (at_ = end; at_ < text_.size(); ++at_) {
      char c = text_[at_];
      if (c == '"') {
        ++at_;
        out = std::move(decoded);
        return true;
      }
      if (c == '\\') {
        if (++at_ >= text_.size()) return false;
        switch (text_[at_]) {
          case '"':
            c = '"';
            break;
          case '\\':
            c = '\\';
            break;
          case '/':
            c = '/';
            break;
          case 'b':
            c = '\b';
            break;
          case 'f':
            c = '\f';
            break;
          case 'n':
            c = '\n';
            break;
          case 'r':
            c = '\r';
            break;
          case 't':
            c = '\t';
            break;
          default:
            return false;  // \u and anything unknown.
        }
      }
      decoded += c;
    }
    return false;
  }

  template <typename Value>
  bool scalar(Value& out) {
    skipBlanks();
    const std::string_view rest = text_.substr(at_);
    if (rest.starts_with('"')) return text(out);
    if (rest.starts_with("true")) return word(4, out, true);
    if (rest.starts_with("false")) return word(5, out, false);
    if (rest.starts_with("null")) return word(4, out, std::monostate());
    return !rest.empty() && integer(out);
  }

 private:
  template <typename Value>
  bool word(size_t length, Value& out, auto value) {
    at_ += length;
    out = value;
    return true;
  }

  // Plainly written, so that the library reads the same number: no leading zero, fraction or
  // exponent, and within 64 bits.
  template <typename Value>
  bool integer(Value& out) {
    const size_t begin = at_;
    size_t end = begin + (text_[begin] == '-');
    const size_t digits = end;
    while (end < text_.size() && text_[end] >= '0' && text_[end] <= '9') ++end;
    if (end == digits || (text_[digits] == '0' && end - digits > 1)) return false;
    if (end < text_.size() && (text_[end] == '.' || text_[end] == 'e' || text_[end] == 'E')) {
      return false;
    }
    int64_t number = 0;
    const auto [stop, error] = std::from_chars(text_.data() + begin, text_.data() + end, number);
    if (error != std::errc() || stop != text_.data() + end) return false;
    at_ = end;
    out = number;
    return true;
  }

  void skipBlanks() {
    while (at_ < text_.size() &&
           (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r')) {
      ++at_;
    }
  }

  std::string_view text_;
  size_t at_ = 0;
};

}  // namespace

std::optional<FlatRow> FlatRow::scan(std::string_view text) {
  Scanner scanner(text);
  constexpr size_t kColumnsOfARow = 32;
  FlatRow row;
  row.members_.reserve(kColumnsOfARow);
  if (!scanner.skipTo('{')) return std::nullopt;
  if (scanner.skipTo('}')) return row;
  do {
    std::variant<std::string_view, std::string> name;
    if (!scanner.text(name) || name.index() != 0 || !scanner.skipTo(':')) return std::nullopt;
    Member& member = row.members_.emplace_back(Member{std::get<0>(name), {}});
    if (!scanner.scalar(member.value)) return std::nullopt;
  } while (scanner.skipTo(','));
  if (!scanner.skipTo('}')) return std::nullopt;
  return row;
}

// The library keeps the last of members with the same name.
const FlatRow::Scalar* FlatRow::find(std::string_view column) const {
  for (auto member = members_.rbegin(); member != members_.rend(); ++member) {
    if (member->name == column) return &member->value;
  }
  return nullptr;
}

bool FlatRow::readText(std::string_view column, std::string& field) const {
  const Scalar* value = find(column);
  if (!value || std::holds_alternative<std::monostate>(*value)) {
    field.clear();
  } else if (const auto* view = std::get_if<std::string_view>(value)) {
    field.assign(*view);
  } else if (const auto* text = std::get_if<std::string>(value)) {
    field = *text;
  } else if (const bool* flag = std::get_if<bool>(value)) {
    field = *flag ? "true" : "false";
  } else {
    return false;
  }
  return true;
}

bool FlatRow::readNumber(std::string_view column, int64_t& field) const {
  const Scalar* value = find(column);
  if (!value || std::holds_alternative<std::monostate>(*value)) {
    field = 0;
  } else if (const auto* number = std::get_if<int64_t>(value)) {
    field = *number;
  } else if (const bool* flag = std::get_if<bool>(value)) {
    field = *flag;
  } else {
    return false;
  }
  return true;
}

}  // namespace lvrx
