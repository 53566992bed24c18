/*
 * Looks for a usable default route by reading the kernel's two routing tables as text. Each row is
 * split at white space and judged by a layout that says which column holds what, so one parser
 * serves both address families. The IPv6 table is read only when the IPv4 table has no match, and
 * a table that cannot be opened simply yields no rows.
 */
#include "platform/connectivity.h"

#include <net/route.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace lvrx {
namespace platform {
namespace {

struct TableLayout {
  size_t columns;
  size_t device;
  size_t prefix;  // The mask or the prefix length: all zeros for a default route.
  size_t flags;
};

constexpr TableLayout kIpv4Table{.columns = 11, .device = 0, .prefix = 7, .flags = 3};
constexpr TableLayout kIpv6Table{.columns = 10, .device = 9, .prefix = 1, .flags = 8};

bool isUsableDefault(const std::vector<std::string>& route, const TableLayout& layout) {
  // Guards the indexing below, also against blank lines.
  if (route.size() < layout.columns) return false;
  const unsigned long flags = std::strtoul(route[layout.flags].c_str(), nullptr, 16);
  // The IPv4 heading has enough columns but fails here, since "Mask" is not all zeros.
  return route[layout.prefix].find_first_not_of('0') == std::string::npos &&
         route[layout.device] != "lo" && (flags & RTF_UP) && !(flags & RTF_REJECT);
}

bool listsDefaultRoute(std::istream& table, const TableLayout& layout) {
  for (std::string line; std::getline(table, line);) {
    std::istringstream fields(line);
    if (isUsableDefault({std::istream_iterator<std::string>(fields), {}}, layout)) return true;
  }
  return false;
}

}  // namespace

bool hasDefaultRoute(std::istream& ipv4Routes, std::istream& ipv6Routes) {
  return listsDefaultRoute(ipv4Routes, kIpv4Table) || listsDefaultRoute(ipv6Routes, kIpv6Table);
}

}  // namespace platform

int probeInternetConnectivity() {
  std::ifstream ipv4Routes("/proc/net/route");
  std::ifstream ipv6Routes("/proc/net/ipv6_route");
  return platform::hasDefaultRoute(ipv4Routes, ipv6Routes) ? 1 : 0;
}

}  // namespace lvrx
