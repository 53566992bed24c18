#pragma once

#include <string>

#include "chat/model/fwd.h"

namespace lvrx {

// Appends a contact for each of the comma-separated addresses: first the stored ones, then made-up
// ones, named after the address or, for the own address, after its default card.
void loadContactsByQuarids(const std::string& myQuarid, const std::string& quarids,
                           ContactList& contacts);

// Replaces `cardContent` with a minimal vCard: the name, the address and, unless that is a plain
// e-mail address, the avatar.
void makeContactVCard(const ContactPtr& contact);

}  // namespace lvrx
