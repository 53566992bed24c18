#include "common/pinyin.h"

#include <algorithm>
#include <bit>
#include <span>

#include "common/text.h"

namespace lvrx {
namespace {

using Syllable = char[7];

#include "common/pinyintables.inc"

constexpr size_t kMaxPinyinLength = 5119;
constexpr size_t kUtf8TestLength = 20;
constexpr size_t kIdeographLength = 3;  // In UTF-8.
constexpr int kGb2312ByteOffset = 0xA0;

// Empty for a code outside the table.
std::string_view lookUp(std::span<const Syllable> table, int start, int code) {
  return code >= start && code - start < std::ssize(table) ? table[code - start] : "";
}

bool appendBounded(std::string& out, std::string_view piece) {
  if (out.size() + piece.size() > kMaxPinyinLength) return false;
  out += piece;
  return true;
}

bool isAscii(unsigned char byte) { return byte < 0x80; }
bool isContinuation(unsigned char byte) { return std::countl_one(byte) == 1; }

// Of the sequence that `lead` begins, up to the six bytes of early UTF-8; 0 when it begins none.
size_t sequenceLength(unsigned char lead) {
  const int ones = std::countl_one(lead);
  return ones == 0 ? 1 : ones >= 2 && ones <= 6 ? ones : 0;
}

bool looksLikeUtf8(std::string_view text) {
  size_t missing = 0;
  for (const unsigned char byte : text.substr(0, kUtf8TestLength)) {
    if (missing == 0) {
      missing = sequenceLength(byte);
      if (missing == 0) return false;
    } else if (!isContinuation(byte)) {
      return false;
    }
    --missing;
  }
  return true;
}

std::string_view ideographSyllable(std::string_view sequence) {
  if (sequence.size() != kIdeographLength) return {};
  const int code = (sequence[0] & 0x0F) << 12 | (sequence[1] & 0x3F) << 6 | (sequence[2] & 0x3F);
  return lookUp(kIdeographPinyin, kIdeographPinyinStart, code);
}

std::string utf8ToPinyin(std::string_view text) {
  enum class Last { Plain, Ideograph, Other };
  Last last = Last::Plain;
  std::string out;
  for (size_t at = 0, length = 0; at < text.size(); at += length) {
    length = std::max<size_t>(sequenceLength(text[at]), 1);
    std::string_view piece = text.substr(at, length);
    if (piece.size() < length) break;

    bool spaced = false;
    if (isAscii(piece[0])) {
      spaced = isAsciiLetter(piece[0]) && last == Last::Ideograph;
      last = isAsciiLetter(piece[0]) ? Last::Plain : Last::Other;
    } else {
      piece = ideographSyllable(piece);
      if (piece.empty()) continue;
      spaced = at != 0 && last != Last::Other;
      last = Last::Ideograph;
    }
    if ((spaced && !appendBounded(out, " ")) || !appendBounded(out, piece)) break;
  }
  return out;
}

std::string_view gb2312Syllable(int code) {
  return code < kGb2312SecondLevelStart ? lookUp(kGb2312FirstLevel, kGb2312FirstLevelStart, code)
                                        : lookUp(kGb2312SecondLevel, kGb2312SecondLevelStart, code);
}

// Takes one character off the front of `text`; gives its spelling, which may be empty.
std::string_view takeGb2312Character(std::string_view& text) {
  const auto position = [&](size_t i) { return static_cast<uint8_t>(text[i]) - kGb2312ByteOffset; };
  const bool isPair = text.size() >= 2 && position(0) > 0 && position(1) > 0;
  const std::string_view spelling = isPair ? gb2312Syllable(position(0) * 100 + position(1))
                                           : text.substr(0, isAsciiLetter(text[0]) ? 1 : 0);
  text.remove_prefix(isPair ? 2 : 1);
  return spelling;
}

std::string gb2312ToPinyin(std::string_view text) {
  std::string out;
  while (!text.empty()) {
    const std::string_view piece = takeGb2312Character(text);
    if (!piece.empty() && !(appendBounded(out, piece) && appendBounded(out, "'"))) break;
  }
  return out;
}

}  // namespace

std::string textToPinyin(std::string_view text) {
  text = text.substr(0, text.find('\0'));
  return looksLikeUtf8(text) ? utf8ToPinyin(text) : gb2312ToPinyin(text);
}

}  // namespace lvrx
