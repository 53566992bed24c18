#pragma once

#include <string>

#include "http/httptypes.h"

namespace krel {

// The headers of the app's JSON services, with the identity that HttpConfig holds.
HeaderLines appHeaders();

// The headers of the file service. The caller adds "SIGNATURE:" and its signature over `mark`.
HeaderLines serviceHeaders(const std::string& address, const std::string& mark);

// The form of an image upload. The caller adds "signature", made over `plaintext`.
FormFields signingPayload(const std::string& operatorAddress, const std::string& userId,
                          const std::string& plaintext);

}  // namespace krel
