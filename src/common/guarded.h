// Fields that a mutex guards, read as copies and written whole.
#pragma once

#include <mutex>
#include <type_traits>
#include <utility>

namespace lvrx {

// A copy of `field`, taken under `mutex`.
template <typename T>
T copyUnder(std::mutex& mutex, const T& field) {
  const std::lock_guard lock(mutex);
  return field;
}

// Replaces `field` under `mutex`.
template <typename T>
void assignUnder(std::mutex& mutex, T& field, std::type_identity_t<T> value) {
  const std::lock_guard lock(mutex);
  field = std::move(value);
}

}  // namespace lvrx
