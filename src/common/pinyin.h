#pragma once

#include <string>
#include <string_view>

namespace lvrx {

// The spelling by which names are sorted and searched; at most 5119 bytes.
// UTF-8 gives lower-case syllables with spaces between them and keeps ASCII: "zhang san abc".
// Any other text is read as GB2312 and keeps only letters: "ZHANG'SAN'a'".
// Characters without a reading are dropped.
std::string textToPinyin(std::string_view text);

}  // namespace lvrx
