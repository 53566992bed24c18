#pragma once

#include <functional>

#include "common/terror.h"

namespace lvrx {

// Receives the final result of an operation that answered 399, "in progress".
using Completion = std::function<void(const TError& result)>;

// The same with the operation's output, which is empty on failure.
template <typename Output>
using CompletionWith = std::function<void(const Output& output, const TError& result)>;

}  // namespace lvrx
