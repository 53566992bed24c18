#pragma once

#include <cstddef>
#include <list>
#include <mutex>
#include <stdexcept>
#include <unordered_map>
#include <utility>

namespace lru11 {

class KeyNotFound : public std::invalid_argument {
 public:
  KeyNotFound() : std::invalid_argument("key_not_found") {}
};

template <typename Key, typename Value>
struct KeyValuePair {
  Key key;
  Value value;
};

// A thread-safe least-recently-used cache. It grows until it holds `capacity` + `slack` entries
// and is then cut back to `capacity` in one go; with a capacity of 0 it is never cut.
template <typename Key, typename Value>
class Cache {
 public:
  Cache(std::size_t capacity, std::size_t slack) : capacity_(capacity), slack_(slack) {}

  // Does not count as a use. Another thread may evict the key right after; prefer lookup().
  bool contains(const Key& key) const {
    const std::lock_guard lock(mutex_);
    return positions_.contains(key);
  }

  // Leaves `value` untouched and answers false when the key is absent.
  bool lookup(const Key& key, Value& value) {
    const std::lock_guard lock(mutex_);
    const Value* found = touch(key);
    if (found) value = *found;
    return found != nullptr;
  }

  // Throws KeyNotFound when the key is absent.
  Value get(const Key& key) {
    const std::lock_guard lock(mutex_);
    if (const Value* found = touch(key)) return *found;
    throw KeyNotFound();
  }

  // Adds or replaces.
  void insert(const Key& key, Value value) {
    const std::lock_guard lock(mutex_);
    if (Value* found = touch(key)) {
      *found = std::move(value);
      return;
    }
    entries_.push_front({key, std::move(value)});
    positions_.emplace(key, entries_.begin());
    prune();
  }

  void clear() {
    const std::lock_guard lock(mutex_);
    positions_.clear();
    entries_.clear();
  }

 private:
  using Entries = std::list<KeyValuePair<Key, Value>>;

  // Makes the key the most recently used; null when it is absent.
  Value* touch(const Key& key) {
    const auto position = positions_.find(key);
    if (position == positions_.end()) return nullptr;
    entries_.splice(entries_.begin(), entries_, position->second);
    return &position->second->value;
  }

  void prune() {
    if (capacity_ == 0 || entries_.size() < capacity_ + slack_) return;
    while (entries_.size() > capacity_) {
      positions_.erase(entries_.back().key);
      entries_.pop_back();
    }
  }

  const std::size_t capacity_;
  const std::size_t slack_;
  mutable std::mutex mutex_;
  Entries entries_;  // The most recently used first.
  std::unordered_map<Key, typename Entries::iterator> positions_;
};

}  // namespace lru11
