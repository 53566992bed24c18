// The bodies of requests about an account's contacts.
#pragma once

#include <cstdint>
#include <string>

#include "chat/model/fwd.h"

namespace lvrx {

std::string makeCreateContactRequest(const TContact& contact);
std::string makeUpdateContactRequest(const TContact& contact);
std::string makeSyncMailGroupRequest(const std::string& own, int64_t version);

}  // namespace lvrx
