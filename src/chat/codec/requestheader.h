// The headers of gateway requests. `target` is the gateway that carries the request, as
// checkTargetLink finds it. An empty `packetId` means a new GUID.
#pragma once

#include <string>

#include "connect/irequesthost.h"
#include "connect/qzlvrxheader.h"

namespace lvrx {

// From the own address to itself, with its public key in both key fields.
QZLVRXHeader makeRequestHeader(LvrxCommand command, const std::string& address,
                               const std::string& packetId, const std::string& target);

// From an own address to another, whose key stays empty.
QZLVRXHeader makePeerRequestHeader(LvrxCommand command, const std::string& sender,
                                   const std::string& receiver, const std::string& packetId,
                                   const std::string& target);

// For a service that an organisation names by a link: SCHEME://SERVICE KEY/SPACE/COMMAND, perhaps
// followed by /PATH?EXTRA DATA. False, with `header` untouched, when the link is shorter. May block
// on the network; the target stays empty for an unknown service.
bool makeHeaderFromLink(IRequestHost& host, const std::string& address, const std::string& link,
                        QZLVRXHeader& header);

}  // namespace lvrx
