// Flat objects written from their members, without building their tree.

#include <algorithm>
#include <string_view>
#include <type_traits>

#include "common/json.h"
#include "common/text.h"

namespace lvrx {
namespace {

// The text of a JsonText.
std::string unescapeShort(std::string_view escaped) {
  std::string text;
  for (size_t at = 0; at < escaped.size(); ++at) {
    char c = escaped[at];
    // Steps from the backslash to the character that it escapes. A quote or a second backslash
    // then stands for itself, and a lone backslash at the very end is kept.
    if (c == '\\' && ++at < escaped.size()) {
      constexpr std::string_view kLetters = "bfnrt";
      // Parallel to kLetters: "t" is at index 4 there, and so is the tab here.
      constexpr std::string_view kMeanings = "\b\f\n\r\t";
      c = escaped[at];
      if (const size_t letter = kLetters.find(c); letter != std::string_view::npos) {
        c = kMeanings[letter];
      }
    }
    text += c;
  }
  return text;
}

Json::Value toJsonValue(const StyledMember& member) {
  return std::visit(
      [](auto value) {
        using Type = decltype(value);
        if constexpr (std::is_same_v<Type, std::string_view>) {
          // Both bounds are passed because a view need not end in a zero byte and may contain one.
          return Json::Value(value.data(), value.data() + value.size());
        } else if constexpr (std::is_same_v<Type, JsonText>) {
          const std::string text = unescapeShort(value.escaped);
          return Json::Value(text.data(), text.data() + text.size());
        } else if constexpr (std::is_same_v<Type, int64_t>) {
          // The explicit type picks the 64-bit constructor, whichever built-in type int64_t is on
          // the platform.
          return Json::Value(Json::Int64{value});
        } else if constexpr (std::is_same_v<Type, uint64_t>) {
          return Json::Value(Json::UInt64{value});
        } else {
          return Json::Value(value);
        }
      },
      member.value);
}

void appendStyledMemberValue(const StyledMember& member, std::string& out) {
  std::visit(
      [&](auto value) {
        if constexpr (std::is_same_v<decltype(value), std::string_view>) {
          appendJsonString(value, out);
        } else if constexpr (std::is_same_v<decltype(value), JsonText>) {
          // The text is escaped already; appendJsonString() would double its backslashes.
          out.append(1, '"').append(value.escaped).append(1, '"');
        } else if constexpr (std::is_same_v<decltype(value), int64_t>) {
          out += Json::valueToString(Json::LargestInt{value});
        } else if constexpr (std::is_same_v<decltype(value), uint64_t>) {
          out += Json::valueToString(Json::LargestUInt{value});
        } else {
          out += Json::valueToString(value);
        }
      },
      member.value);
}

}  // namespace

Json::Value toJsonObject(std::span<const StyledMember> members) {
  Json::Value object(Json::objectValue);
  for (const StyledMember& member : members) {
    // Where a name repeats, the later member replaces the earlier one.
    object[std::string(member.name)] = toJsonValue(member);
  }
  return object;
}

// The text has to match that of the tree, whose members jsoncpp keeps in order of their names, so
// the members are sorted first. Sorting also brings equal names together, which the search for
// neighbours relies on. `members` may thus be reordered even when the answer is false.
bool appendStyledMembers(std::span<StyledMember> members, int depth, std::string& out) {
  if (!std::ranges::is_sorted(members, {}, &StyledMember::name)) {
    std::ranges::sort(members, {}, &StyledMember::name);
  }
  // A repaired name may be another member's; toJsonObject() and the writers keep them apart.
  if (members.empty() ||
      std::ranges::adjacent_find(members, {}, &StyledMember::name) != members.end() ||
      !std::ranges::all_of(members, isValidUtf8, &StyledMember::name)) {
    // Decided before anything is appended, which is what leaves `out` unchanged.
    return false;
  }
  const std::string indent(depth, '\t');
  const std::string separator = ",\n" + indent + "\t";
  out += '{';
  for (const StyledMember& member : members) {
    // The first member takes the separator without its comma. At depth 1 the separator is a comma,
    // a line feed and two tabs, so the members stand one level deeper than the closing brace,
    // which gets one tab.
    out.append(&member == members.data() ? std::string_view(separator).substr(1) : separator);
    appendJsonString(member.name, out);
    out += " : ";
    appendStyledMemberValue(member, out);
  }
  out.append("\n").append(indent).append("}");
  return true;
}

}  // namespace lvrx
