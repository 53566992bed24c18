// A JSON object's long texts cut before it is parsed, so that reading the leading part of a
// message's texts costs what that part does rather than what the whole content does.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace lvrx {

// `json` with each string value in its root object, at any depth, that holds more than `kept`
// units cut after its first `kept`, a unit being a byte of text or an escape sequence (the pair of
// escapes that names one character beyond the BMP is one): a cut string decodes to at least `kept`
// bytes, the first bytes of the whole. Names are never cut. Parsing the result gives what parsing
// `json` does, with those strings cut. None when nothing is cut, or where a cut could change what
// the parse finds or which error it reports: a root that is not an object, a comment, a string
// that does not end, an escape sequence that does not parse.
std::optional<std::string> shortenLongTexts(std::string_view json, size_t kept);

}  // namespace lvrx
