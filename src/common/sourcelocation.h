#pragma once

#include <version>

// The standard class needs a built-in function that Clang has only since version 15.
#ifdef __cpp_lib_source_location
#include <source_location>
namespace lvrx {
using SourceLocation = std::source_location;
}
#else
#include <experimental/source_location>
namespace lvrx {
using SourceLocation = std::experimental::source_location;
}
#endif
