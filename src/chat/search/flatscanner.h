// The tokens of a flat JSON object, for FlatRow.
#pragma once

#include <charconv>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <variant>

namespace lvrx {

// A text as it stands between its quotes.
struct FlatText {
  std::string_view raw;
  bool escaped = false;    // Has backslash escapes; none is \u.
  bool canonical = false;  // Escaped, and as appendJsonString() writes its text: a JsonText.
};
using FlatScalar = std::variant<std::monostate, bool, int64_t, FlatText>;

// Reads one JSON token at a time; false at anything that it does not take.
class FlatScanner {
 public:
  explicit FlatScanner(std::string_view text) : text_(text) {}

  bool skipTo(char wanted) {
    skipBlanks();
    if (at_ >= text_.size() || text_[at_] != wanted) return false;
    ++at_;
    return true;
  }

  // A text without \u escapes.
  bool text(FlatText& out) {
    if (!skipTo('"')) return false;
    const size_t begin = at_;
    bool escaped = false;
    bool canonical = true;
    for (;;) {
      skipPlain();
      if (at_ >= text_.size()) break;
      const auto c = static_cast<unsigned char>(text_[at_]);
      if (c == '"') {
        out = {text_.substr(begin, at_ - begin), escaped, escaped && canonical};
        ++at_;
        return true;
      }
      if (c == '\\') {
        if (++at_ >= text_.size()) return false;
        switch (text_[at_]) {
          case '"':
          case '\\':
          case 'b':
          case 'f':
          case 'n':
          case 'r':
          case 't':
            break;
          case '/':
            canonical = false;  // The writer leaves it plain.
            break;
          default:
            return false;  // \u and anything unknown.
        }
        escaped = true;
      } else if (c < 0x20 || c >= 0x80) {
        canonical = false;  // The writer escapes it.
      }
      ++at_;
    }
    return false;
  }

  bool scalar(FlatScalar& out) {
    skipBlanks();
    const std::string_view rest = text_.substr(at_);
    if (rest.starts_with('"')) {
      FlatText text;
      if (!this->text(text)) return false;
      out = text;
      return true;
    }
    if (rest.starts_with("true")) return word(4, out, true);
    if (rest.starts_with("false")) return word(5, out, false);
    if (rest.starts_with("null")) return word(4, out, std::monostate());
    return !rest.empty() && integer(out);
  }

 private:
  bool word(size_t length, FlatScalar& out, auto value) {
    at_ += length;
    out = value;
    return true;
  }

  // Plainly written, so that the library reads the same number: no leading zero, fraction or
  // exponent, and within 64 bits.
  bool integer(FlatScalar& out) {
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

  // Passes the printable ASCII other than '"' and '\\', eight bytes at a time where it can.
  void skipPlain() {
    constexpr uint64_t kOnes = 0x0101010101010101;
    constexpr uint64_t kHighs = 0x8080808080808080;
    const auto hasZero = [](uint64_t word) { return (word - kOnes) & ~word & kHighs; };
    for (uint64_t word; at_ + sizeof word <= text_.size(); at_ += sizeof word) {
      std::memcpy(&word, text_.data() + at_, sizeof word);
      if ((word & kHighs) | hasZero(word ^ (kOnes * '"')) | hasZero(word ^ (kOnes * '\\')) |
          ((word - kOnes * 0x20) & ~word & kHighs)) {
        break;
      }
    }
    while (at_ < text_.size() && isPlain(static_cast<unsigned char>(text_[at_]))) ++at_;
  }

  static bool isPlain(unsigned char c) { return c >= 0x20 && c < 0x80 && c != '"' && c != '\\'; }

  void skipBlanks() {
    while (at_ < text_.size() &&
           (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r')) {
      ++at_;
    }
  }

  std::string_view text_;
  size_t at_ = 0;
};

}  // namespace lvrx
