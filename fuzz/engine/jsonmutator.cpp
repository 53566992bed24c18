/*
 * Supplies libFuzzer's custom mutator for JSON inputs. A call parses the input, applies one to
 * four random changes to the tree and writes it back as compact text; text that does not parse,
 * and one seed in twenty, goes to libFuzzer's own byte mutation. New values come from a fixed list
 * and from knownMembers, which teachMutator() fills. At least one member must be taught before the
 * first mutation, because picking from an empty map would take a remainder by zero.
 */
#include "fuzz/engine/jsonmutator.h"

#include <array>
#include <map>
#include <random>
#include <set>

#include "common/json.h"

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

namespace lvrx::fuzz {
namespace {

constexpr size_t kMaxChanges = 4;
constexpr size_t kRoomToGrow = 32;
constexpr size_t kSmallNumbers = 64;  // The event types and the enumerations lie below it.
constexpr unsigned kOneInputIn = 20;  // So often the text is changed rather than the tree.

constexpr char kAwkwardValues[] = R"([
  null, true, false, [], {}, [null], [[]], [{}], [""], 0, -1, 0.5, 1e300, -1e300,
  2147483647, -2147483648, 4294967295, 9223372036854775, 9223372036854775807,
  -9223372036854775808, 18446744073709551615,
  "", " ", ":", "@", ",", "'", "%", "\"", "\u0000", "../x", "-1", "9223372036854775807", "{}", "[]"
])";

// The values that were seen under each name.
std::map<std::string, std::set<Json::Value>> knownMembers;

class Mutator {
 public:
  explicit Mutator(unsigned seed) : random_(seed) {}

  void mutate(Json::Value& root) {
    for (size_t left = 1 + below(kMaxChanges); left > 0; --left) {
      // Collected anew for every change, because the last one may have destroyed values that the
      // pointers led to. The root is always in the list, so pick() has an item.
      std::vector<Place> places;
      collect(root, {}, places);
      change(pick(places));
    }
  }

 private:
  struct Place {
    Json::Value* value;
    std::string name;  // Empty unless the value is a member.
  };

  enum class Change { Awkward, AnyName, SameName, Grow, Trim };

  static void collect(Json::Value& value, std::string name, std::vector<Place>& places) {
    places.push_back({&value, std::move(name)});
    for (auto it = value.begin(); it != value.end(); ++it) collect(*it, it.name(), places);
  }

  size_t below(size_t limit) { return random_() % limit; }

  template <typename Range>
  const typename Range::value_type& pick(const Range& items) {
    return *std::next(items.begin(), below(items.size()));
  }

  void change(const Place& place) {
    using enum Change;
    static const Json::Value awkward = parseJsonOrNull(kAwkwardValues);
    Json::Value& value = *place.value;
    const auto sameName = knownMembers.find(place.name);
    const bool isContainer = value.isObject() || value.isArray();
    switch (pick(std::array{Awkward, AnyName, SameName, Grow, Trim})) {
      case Awkward:
        value = awkward[static_cast<Json::ArrayIndex>(below(awkward.size()))];
        break;
      case AnyName:
        value = pick(pick(knownMembers).second);
        break;
      case Grow:
        // On a scalar, Grow acts as SameName. The root and the elements of arrays have an empty
        // name, so SameName leaves them alone unless a member with an empty name was taught.
        if (isContainer) return grow(value);
        [[fallthrough]];
      case SameName:
        if (sameName != knownMembers.end()) value = pick(sameName->second);
        break;
      case Trim:
        isContainer ? shrink(value) : nudge(value);
    }
  }

  void grow(Json::Value& container) {
    const auto& [name, values] = pick(knownMembers);
    if (container.isObject()) {
      container[name] = pick(values);
    } else {
      // With three elements the index is 0 to 3: 0 to 2 repeat an element, while 3 is out of range
      // and makes get() return its default, the known value.
      container.append(container.get(below(container.size() + 1), pick(values)));
    }
  }

  void shrink(Json::Value& container) {
    // below(0) would take a remainder by zero.
    if (container.empty()) return;
    if (container.isObject()) return container.removeMember(pick(container.getMemberNames()));
    Json::Value removed;
    container.removeIndex(below(container.size()), &removed);
  }

  void nudge(Json::Value& scalar) {
    if (!scalar.isString()) {
      scalar = static_cast<int>(below(kSmallNumbers));
      return;
    }
    std::string text = scalar.asString();
    const size_t size = text.size();
    // A text of 3 bytes gets a buffer of 35, so that it can grow; the second resize() cuts it to
    // the size that libFuzzer returns.
    text.resize(size + kRoomToGrow);
    text.resize(LLVMFuzzerMutate(reinterpret_cast<uint8_t*>(text.data()), size, text.size()));
    scalar = text;
  }

  std::mt19937 random_;
};

}  // namespace

void teachMutator(const Json::Value& example) {
  for (auto it = example.begin(); it != example.end(); ++it) {
    // From {"a":{"b":1}}, "a" learns the inner object and "b" learns 1. Elements of arrays are not
    // stored, only searched for members.
    if (example.isObject()) knownMembers[it.name()].insert(*it);
    teachMutator(*it);
  }
}

}  // namespace lvrx::fuzz

extern "C" __attribute__((visibility("default"))) size_t LLVMFuzzerCustomMutator(uint8_t* data,
                                                                                 size_t size,
                                                                                 size_t maxSize,
                                                                                 unsigned seed) {
  char* const input = reinterpret_cast<char*>(data);
  Json::Value root = lvrx::parseJsonOrNull({input, size});
  if (root.isNull() || seed % lvrx::fuzz::kOneInputIn == 0) {
    return LLVMFuzzerMutate(data, size, maxSize);
  }
  lvrx::fuzz::Mutator(seed).mutate(root);
  const std::string text = lvrx::writeCompactJson(root);
  // A result that is too long is dropped: data still holds the old input, so the old size goes
  // with it.
  return text.size() <= maxSize ? text.copy(input, maxSize) : size;
}
