#pragma once

#include <string>
#include <string_view>

namespace lvrx {

// "own:peer"; "" when either is empty.
std::string makeSessionId(std::string_view own, std::string_view peer);

// The text before and behind the first ":" of a session id; "" when it has none.
std::string sessionOwner(std::string_view sessionId);
std::string sessionPeer(std::string_view sessionId);

// A random GUID in upper-case hexadecimal groups of 8-4-4-4-12.
std::string createGuid();

// A number from 0 to `bound` - 1, and never above 32767. Not for secrets.
int randomInt(int bound);

}  // namespace lvrx
