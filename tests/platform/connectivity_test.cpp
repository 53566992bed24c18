/*
 * Feeds made-up route tables, in the layout of Linux's /proc/net, to hasDefaultRoute and checks
 * which count as a connection.
 */
#include "platform/connectivity.h"

#include <gtest/gtest.h>

#include <sstream>

namespace lvrx::platform {
namespace {

bool connected(const std::string& ipv4Route, const std::string& ipv6Route) {
  std::istringstream ipv4(
      "Iface Destination Gateway Flags RefCnt Use Metric Mask MTU Window IRTT\n" + ipv4Route);
  std::istringstream ipv6(ipv6Route);
  return hasDefaultRoute(ipv4, ipv6);
}

// Destination, source and next hop are all zero; only the flags and device vary.
std::string ipv6Default(const std::string& flags, const std::string& device) {
  const std::string any(32, '0');
  return any + " 00 " + any + " 00 " + any + " ffffffff 00000001 00000000 " + flags + " " + device;
}

TEST(Connectivity, NeedsAUsableDefaultRoute) {
  EXPECT_TRUE(connected("eth0\t00000000\t010011AC\t0003\t0\t0\t0\t00000000\t0\t0\t0", ""));
  EXPECT_TRUE(connected("", ipv6Default("00000003", "wlan0")));

  // In turn: a route to one subnet only, reject routes (flag 0x200) for IPv4 and IPv6, and a
  // truncated line.
  EXPECT_FALSE(connected("eth0\t000011AC\t00000000\t0001\t0\t0\t0\t0000FFFF\t0\t0\t0", ""));
  EXPECT_FALSE(connected("*\t00000000\t00000000\t0201\t0\t0\t0\t00000000\t0\t0\t0", ""));
  EXPECT_FALSE(connected("cut short", ipv6Default("00200200", "lo")));
}

}  // namespace
}  // namespace lvrx::platform
