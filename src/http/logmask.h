#pragma once

#include <string>

namespace krel {

// A URL or a JSON text as it may be logged: with "***" for the value of every query parameter and
// text member whose name ends in "token", "signature", "password" or the like.
std::string maskCredentials(std::string text);

}  // namespace krel
