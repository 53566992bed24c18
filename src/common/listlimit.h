#pragma once

#include <cstddef>

namespace lvrx {

// The most bytes of records that one list answer carries: a longer list is cut and says so in its
// member "truncated". The first record always goes in, so that paging never stalls on one that is
// larger. Whoever reads records for such an answer keeps at most twice this much.
inline constexpr size_t kMaxListBytes = size_t{32} << 20;

}  // namespace lvrx
