#pragma once

#include <iosfwd>

namespace lvrx {

// 1 when an interface is up with a default route, else 0. Sends nothing, so it cannot tell whether
// the route leads anywhere.
int probeInternetConnectivity();

namespace platform {

// The same question put to the kernel's IPv4 and IPv6 routing tables as /proc/net prints them.
bool hasDefaultRoute(std::istream& ipv4Routes, std::istream& ipv6Routes);

}  // namespace platform
}  // namespace lvrx
