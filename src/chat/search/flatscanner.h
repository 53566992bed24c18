// The tokens of a flat JSON object, for FlatRow.
#pragma once

#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <variant>

namespace lvrx {

// A text as it stands between its quotes.
struct FlatText {
  std::string_view raw;
  bool escaped = false;    // Has backslash escapes.
  bool unicode = false;    // Some of them are \u escapes, which only a JsonText keeps.
  bool canonical = false;  // As appendJsonString() writes its text, escapes and all: a JsonText.
};
using FlatScalar = std::variant<std::monostate, bool, int64_t, FlatText>;

// Reads one JSON token at a time; false at anything that it does not take.
class FlatScanner {
 public:
  explicit FlatScanner(std::string_view text) : text_(text) {}

  size_t at() const { return at_; }

  // Whether the next token begins with `wanted`, which stays unread.
  bool isNext(char wanted) {
    skipBlanks();
    return at_ < text_.size() && text_[at_] == wanted;
  }

  // Passes `literal` where the text goes on with it.
  bool skipLiteral(std::string_view literal) {
    if (text_.size() - at_ < literal.size() || !sameBytes(text_.data() + at_, literal))
      return false;
    at_ += literal.size();
    return true;
  }

  bool skipTo(char wanted) {
    skipBlanks();
    if (at_ >= text_.size() || text_[at_] != wanted) return false;
    ++at_;
    return true;
  }

  bool text(FlatText& out) {
    if (!skipTo('"')) return false;
    const size_t begin = at_;
    bool escaped = false;
    bool unicode = false;
    bool canonical = true;
    for (;;) {
      skipPlain();
      if (at_ >= text_.size()) break;
      const auto c = static_cast<unsigned char>(text_[at_]);
      if (c == '"') {
        out = {text_.substr(begin, at_ - begin), escaped, unicode, canonical};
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
          case 'u':
            if (!unicodeEscape(canonical)) return false;
            unicode = true;
            break;
          default:
            return false;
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
    if (constexpr size_t kSafeDigits = 18; end - digits <= kSafeDigits) {
      for (size_t at = digits; at < end; ++at) number = number * 10 + (text_[at] - '0');
      if (digits > begin) number = -number;
    } else {
      const auto [stop, error] = std::from_chars(text_.data() + begin, text_.data() + end, number);
      if (error != std::errc() || stop != text_.data() + end) return false;
    }
    at_ = end;
    out = number;
    return true;
  }

  // Four hex digits after the "u" at `at_`, which is left on the last one.
  bool hexUnit(unsigned& unit, bool& lowerCase) {
    if (text_.size() - at_ <= 4) return false;
    unit = 0;
    for (const char digit : text_.substr(at_ + 1, 4)) {
      const auto lower = static_cast<char>(digit | 0x20);
      const bool decimal = digit >= '0' && digit <= '9';
      if (!decimal && !(lower >= 'a' && lower <= 'f')) return false;
      lowerCase = lowerCase && (decimal || digit == lower);
      unit = unit * 16 + (decimal ? digit - '0' : lower - 'a' + 10);
    }
    at_ += 4;
    return true;
  }

  // A \u escape, with the low half that follows a high surrogate. It is as the writer writes
  // it for a control character that has no shorter escape and for any character beyond ASCII,
  // in lower case and, beyond U+FFFF, as a pair.
  bool unicodeEscape(bool& canonical) {
    constexpr unsigned kHighHalf = 0xD800;
    constexpr unsigned kLowHalf = 0xDC00;
    constexpr unsigned kHalfEnd = 0xE000;
    bool lowerCase = true;
    unsigned unit = 0;
    if (!hexUnit(unit, lowerCase)) return false;
    if (unit >= kHighHalf && unit < kLowHalf && text_.substr(at_ + 1).starts_with("\\u")) {
      at_ += 2;
      unsigned low = 0;
      if (!hexUnit(low, lowerCase)) return false;
      if (low < kLowHalf || low >= kHalfEnd) canonical = false;
    } else if (unit >= kHighHalf && unit < kHalfEnd) {
      canonical = false;  // Half of a pair, which the library reads as it pleases.
    } else if (unit < 0x20) {
      if (unit == '\b' || unit == '\f' || unit == '\n' || unit == '\r' || unit == '\t') {
        canonical = false;
      }
    } else if (unit < 0x80) {
      canonical = false;
    }
    canonical = canonical && lowerCase;
    return true;
  }

  // Passes the printable ASCII other than '"' and '\\', eight bytes at a time where it can.
  void skipPlain() {
    constexpr uint64_t kOnes = 0x0101010101010101;
    constexpr uint64_t kHighs = 0x8080808080808080;
    // The high bit of each byte below `below`; a byte above a marked one may be marked wrongly,
    // so only the lowest mark counts.
    const auto marksBelow = [](uint64_t word, uint64_t below) {
      return (word - kOnes * below) & ~word & kHighs;
    };
    if constexpr (std::endian::native == std::endian::little) {
      for (uint64_t word; at_ + sizeof word <= text_.size(); at_ += sizeof word) {
        std::memcpy(&word, text_.data() + at_, sizeof word);
        const uint64_t marks = (word & kHighs) | marksBelow(word ^ (kOnes * '"'), 1) |
                               marksBelow(word ^ (kOnes * '\\'), 1) | marksBelow(word, 0x20);
        if (marks) {
          at_ += std::countr_zero(marks) / 8;
          return;
        }
      }
    }
    while (at_ < text_.size() && isPlain(static_cast<unsigned char>(text_[at_]))) ++at_;
  }

  // Compares without a call where it can: most literals are a few words long.
  static bool sameBytes(const char* at, std::string_view literal) {
    constexpr size_t kWord = sizeof(uint64_t);
    const size_t size = literal.size();
    if (size < kWord || size > 4 * kWord) return std::memcmp(at, literal.data(), size) == 0;
    const auto word = [](const char* from) {
      uint64_t bits;
      std::memcpy(&bits, from, sizeof bits);
      return bits;
    };
    uint64_t differs = word(at + size - kWord) ^ word(literal.data() + size - kWord);
    for (size_t offset = 0; offset + kWord < size; offset += kWord) {
      differs |= word(at + offset) ^ word(literal.data() + offset);
    }
    return differs == 0;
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
