#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/sourcelocation.h"

namespace lvrx::fuzz {

using Seeds = std::vector<std::string>;

// Each target defines these two. setUp() runs once, and returns valid inputs to start from.
Seeds setUp();
void run(std::string_view input);

// Makes the current input a finding unless `holds`.
void check(bool holds, SourceLocation where = SourceLocation::current());

}  // namespace lvrx::fuzz
