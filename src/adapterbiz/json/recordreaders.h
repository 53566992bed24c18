#pragma once

#include <string>

#include "chat/model/fwd.h"

// Records from the JSON that JavaScript sends. None of these fails or answers null: a text that is
// no JSON object gives a record with its defaults.
namespace lvrx {

// These two ignore a member of the wrong type. A message always gets a new id, and nothing at all
// is read unless the text has "content".
MessagePtr jsonToMessage(const std::string& text);
MemberPtr jsonToMember(const std::string& text);

// These two convert what can be converted, read a missing member as "", 0 or false, and stop at
// the first member that cannot be converted. `updateFromContent` may be null, and is read last.
ContactPtr jsonToContact(const std::string& text, int* updateFromContent = nullptr);
CardPtr jsonToCard(const std::string& text);

}  // namespace lvrx
