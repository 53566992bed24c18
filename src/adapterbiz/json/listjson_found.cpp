// The answer of a message search, its records kept packed until it is written.

#include <algorithm>
#include <charconv>
#include <cstring>
#include <memory>
#include <numeric>

#include "adapterbiz/json/chatjson.h"
#include "adapterbiz/json/listjson.h"
#include "adapterbiz/json/resultjson.h"
#include "chat/model/tmessage.h"
#include "common/json.h"
#include "platform/system.h"

namespace lvrx {
namespace {

constexpr int kRecordDepth = StyledListAnswer::kRecordDepth;

constexpr size_t kListedMembers = std::tuple_size_v<ListedMessage>;
using Length = uint32_t;

// How the writers write a listed message: its members in the order of their names, each value
// after its name.
struct ListedLayout {
  ListedLayout() {
    const ListedMessage members = unsortedListedMessage(TMessageView());
    std::iota(order.begin(), order.end(), 0);
    std::ranges::sort(order, {}, [&](size_t member) { return members[member].name; });
    const std::string separator = ",\n" + std::string(kRecordDepth + 1, '\t');
    for (size_t place = 0; place < kListedMembers; ++place) {
      std::string prefix = place == 0 ? "{" + separator.substr(1) : separator;
      appendJsonString(members[order[place]].name, prefix);
      prefixes[place] = prefix + " : ";
      fixedBytes += prefixes[place].size();
    }
    fixedBytes += end.size();
  }

  std::array<size_t, kListedMembers> order;
  std::array<std::string, kListedMembers> prefixes;
  std::string end = "\n" + std::string(kRecordDepth, '\t') + "}";
  size_t fixedBytes = 0;
};

const ListedLayout& listedLayout() {
  static const ListedLayout layout;
  return layout;
}

// Copies a few bytes without a call where it can: most pieces of a record are short.
inline char* put(char* out, std::string_view piece) {
  const size_t size = piece.size();
  const char* from = piece.data();
  if (size >= sizeof(uint64_t) && size <= 2 * sizeof(uint64_t)) {
    uint64_t head = 0;
    uint64_t tail = 0;
    std::memcpy(&head, from, sizeof head);
    std::memcpy(&tail, from + size - sizeof tail, sizeof tail);
    std::memcpy(out, &head, sizeof head);
    std::memcpy(out + size - sizeof tail, &tail, sizeof tail);
  } else if (size < sizeof(uint64_t)) {
    for (size_t at = 0; at < size; ++at) out[at] = from[at];
  } else {
    std::memcpy(out, from, size);
  }
  return out + size;
}

constexpr size_t kMostDigits = 20;

// The most bytes that packValue() writes for `value`.
size_t packedBound(const StyledValue& value) {
  constexpr size_t kQuotes = 2;
  constexpr size_t kMostPerByte = 6;  // A byte that is no UTF-8 becomes a \u escape.
  if (const auto* text = std::get_if<JsonText>(&value)) {
    return sizeof(Length) + text->escaped.size() + kQuotes;
  }
  if (const auto* text = std::get_if<std::string_view>(&value)) {
    return sizeof(Length) + kMostPerByte * text->size() + kQuotes;
  }
  return sizeof(Length) + kMostDigits;
}

// Writes the value's length, then the value as the writers write it, quotes and all.
char* packValue(const StyledValue& value, char* out, std::string& scratch) {
  constexpr auto kPlain = [](char c) { return c >= ' ' && c <= '~' && c != '"' && c != '\\'; };
  char* const begin = out;
  out += sizeof(Length);
  const auto quoted = [&](std::string_view text) {
    *out++ = '"';
    out = put(out, text);
    *out++ = '"';
  };
  if (const auto* text = std::get_if<JsonText>(&value)) {
    quoted(text->escaped);
  } else if (const auto* raw = std::get_if<std::string_view>(&value)) {
    if (std::ranges::all_of(*raw, kPlain)) {
      quoted(*raw);
    } else {
      scratch.clear();
      appendJsonString(*raw, scratch);
      out = put(out, scratch);
    }
  } else if (const bool* flag = std::get_if<bool>(&value)) {
    out = put(out, *flag ? "true" : "false");
  } else if (const auto* number = std::get_if<int64_t>(&value)) {
    out = std::to_chars(out, out + kMostDigits, *number).ptr;
  } else {
    out = std::to_chars(out, out + kMostDigits, std::get<uint64_t>(value)).ptr;
  }
  const auto length = static_cast<Length>(out - begin - sizeof(Length));
  std::memcpy(begin, &length, sizeof length);
  return out;
}

}  // namespace

FoundMessagesAnswer::~FoundMessagesAnswer() { release(); }

void FoundMessagesAnswer::release() {
  for (const Block& block : blocks_) platform::unmapMemory(block.data, block.size);
  blocks_.clear();
}

char* FoundMessagesAnswer::room(size_t bytes) {
  constexpr size_t kBlockBytes = size_t{1} << 20;
  if (blocks_.empty() || blocks_.back().size - blocks_.back().used < bytes) {
    const size_t size = std::max(bytes, kBlockBytes);
    auto* data = static_cast<char*>(platform::mapMemory(size));
    if (!data) throw std::bad_alloc();
    blocks_.push_back({data, size, 0});
  }
  Block& block = blocks_.back();
  block.used += bytes;
  return block.data + block.used - bytes;
}

// Packed: the text of each value in the layout's order, after its length.
void FoundMessagesAnswer::add(const TMessageView& message) {
  const ListedLayout& layout = listedLayout();
  // Made in place: a listed message is a message's members and "seqId".
  const MessageMembers members = messageMembersOf(message);
  const StyledValue seqId = uint64_t{message.seqId};
  const auto valueAt = [&](size_t member) -> const StyledValue& {
    return member < members.size() ? members[member].value : seqId;
  };
  size_t bound = packedBound(seqId);
  for (const StyledMember& member : members) bound += packedBound(member.value);
  char* const begin = room(bound);
  char* out = begin;
  for (const size_t member : layout.order) out = packValue(valueAt(member), out, scratch_);
  const auto packed = static_cast<size_t>(out - begin);
  blocks_.back().used -= bound - packed;
  found_.push_back({message.timestamp, begin, packed - kListedMembers * sizeof(Length)});
}

std::string FoundMessagesAnswer::finish(const TError& error) && {
  const ListedLayout& layout = listedLayout();
  // The order that sorting the records by timestamp gives, equal timestamps and all: the sort
  // sees the same keys in the same places.
  std::ranges::sort(found_, std::greater(), &Found::timestamp);
  StyledListAnswer answer(errorToJsonValue(error), "messages");
  for (const Found& found : found_) {
    const bool added = answer.addWriting(layout.fixedBytes + found.valueBytes, [&](char* out) {
      const char* at = found.packed;
      for (const std::string& prefix : layout.prefixes) {
        Length length = 0;
        std::memcpy(&length, at, sizeof length);
        out = put(put(out, prefix), {at + sizeof length, length});
        at += sizeof length + length;
      }
      put(out, layout.end);
    });
    if (!added) break;
    if (&found == &found_.front()) answer.expect(found_.size() - 1);
  }
  release();
  return std::move(answer).finish();
}

}  // namespace lvrx
