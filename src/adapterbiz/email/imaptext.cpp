#include "adapterbiz/email/imaptext.h"

#include <algorithm>
#include <charconv>

#include "common/text.h"

namespace lvrx {
namespace {

constexpr int kImapsPort = 993;

// Bytes beyond ASCII belong to international names.
bool isHostNameByte(char c) {
  return isAsciiLetter(c) || isAsciiDigit(c) || c == '-' || c == '.' || c == '_' ||
         static_cast<signed char>(c) < 0;
}

// Only the alphabet; libcurl checks the form.
bool isIpv6Address(std::string_view text) {
  return std::ranges::count(text, ':') >= 2 &&
         text.find_first_not_of("0123456789abcdefABCDEF:.") == std::string_view::npos;
}

std::optional<uint32_t> parseNumber(std::string_view text) {
  uint32_t number = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, number);
  return error == std::errc() && stop == end ? std::optional(number) : std::nullopt;
}

// Consumes a reply from its start. A `take` that finds something else gives false or nothing.
class ReplyReader {
 public:
  explicit ReplyReader(std::string_view reply) : rest_(reply) {}

  bool atEnd() const { return rest_.empty(); }

  bool takeWord(std::string_view word) {
    if (!equalsIgnoreCase(rest_.substr(0, word.size()), word)) return false;
    rest_.remove_prefix(word.size());
    return true;
  }

  // Up to one of the `ends`, or to the end of the line.
  std::string_view takeUntil(std::string_view ends) {
    return take(rest_.find_first_of(std::string(ends) + "\r\n"));
  }

  // An atom, a quoted string or a literal.
  std::optional<std::string> takeString() {
    if (takeWord("\"")) return takeQuoted();
    if (takeWord("{")) return takeLiteral();
    return std::string(takeUntil(" "));
  }

  void skipLine() {
    take(rest_.find('\n'));
    take(1);
  }

 private:
  std::string_view take(size_t count) {
    const std::string_view taken = rest_.substr(0, count);
    rest_.remove_prefix(taken.size());
    return taken;
  }

  std::optional<std::string> takeQuoted() {
    std::string text(takeUntil("\"\\"));
    while (takeWord("\\")) {
      text += take(1);
      text += takeUntil("\"\\");
    }
    return takeWord("\"") ? std::optional(text) : std::nullopt;
  }

  std::optional<std::string> takeLiteral() {
    const std::optional<uint32_t> size = parseNumber(takeUntil("}"));
    if (!size || !takeWord("}\r\n") || *size > rest_.size()) return std::nullopt;
    return std::string(take(*size));
  }

  std::string_view rest_;
};

// * LIST (flags) delimiter name
std::optional<std::string> takeSelectableFolder(ReplyReader& reader) {
  if (!reader.takeWord("* LIST (")) return std::nullopt;
  const std::string flags = toLower(reader.takeUntil(")"));
  if (!reader.takeWord(") ") || !reader.takeString() || !reader.takeWord(" ")) return std::nullopt;
  std::optional<std::string> name = reader.takeString();
  if (name == "" || contains(flags, "\\noselect")) return std::nullopt;
  return name;
}

}  // namespace

std::optional<std::string> imapServerUrl(const std::string& server, int port) {
  const bool bracketed = server.starts_with('[') && server.ends_with(']');
  const std::string address = bracketed ? server.substr(1, server.size() - 2) : server;
  const bool isIpv6 = isIpv6Address(address);
  if (!isIpv6 && (server.empty() || !std::ranges::all_of(server, isHostNameByte))) {
    return std::nullopt;
  }
  const std::string host = isIpv6 ? "[" + address + "]" : server;
  return (port == kImapsPort ? "imaps://" : "imap://") + host + ":" + intToString(port);
}

std::optional<bool> parseOutcome(std::string_view reply, std::string_view tag) {
  const std::string_view wholeLines = reply.substr(0, reply.rfind('\n') + 1);
  for (ReplyReader reader(wholeLines); !reader.atEnd(); reader.skipLine()) {
    // Reading a folder passes over a literal, whose text could look like the closing line.
    if (takeSelectableFolder(reader)) continue;
    if (reader.takeWord(std::string(tag) + " ")) return reader.takeWord("OK");
  }
  return std::nullopt;
}

std::vector<std::string> parseFolderList(std::string_view reply) {
  std::vector<std::string> folders;
  for (ReplyReader reader(reply); !reader.atEnd(); reader.skipLine()) {
    if (auto folder = takeSelectableFolder(reader)) folders.push_back(std::move(*folder));
  }
  return folders;
}

std::vector<uint32_t> parseUidList(std::string_view reply) {
  std::vector<uint32_t> numbers;
  for (ReplyReader reader(reply); !reader.atEnd(); reader.skipLine()) {
    if (!reader.takeWord("* SEARCH")) continue;
    while (reader.takeWord(" ")) {
      if (const auto number = parseNumber(reader.takeUntil(" "))) numbers.push_back(*number);
    }
  }
  return numbers;
}

}  // namespace lvrx
