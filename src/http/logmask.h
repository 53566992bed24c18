#pragma once

#include <string>
#include <string_view>

namespace krel {

// A URL or a JSON text as it may be logged: with "***" for the value of every query parameter and
// text member whose name ends in "token", "signature", "password" or the like.
std::string maskCredentials(std::string text);

// A reply as it may be logged: masked, and cut to its first few KiB with its length noted.
std::string loggableReply(std::string_view text);

}  // namespace krel
