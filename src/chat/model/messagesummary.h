#pragma once

#include <string>
#include <string_view>

namespace lvrx {

// The Chinese label that stands for a kind of message or notice, such as "voice" or
// "revoke_message". Empty for an unknown kind; letter case matters.
std::string messageSummaryText(std::string_view kind);

}  // namespace lvrx
