/*
 * Joins and splits session ids, normalizes account addresses and makes GUIDs and small numbers
 * from the platform's random bytes. The own side comes first in a session id and both splitters
 * cut at the first separator, so an id splits back into its parts only when the own part contains
 * no separator.
 */
#include "common/ids.h"

#include <array>
#include <bit>
#include <cstdint>

#include "common/encoding.h"
#include "common/text.h"
#include "platform/system.h"

namespace lvrx {
namespace {

constexpr int kRandomRange = 32768;

template <size_t kCount>
std::array<uint8_t, kCount> randomBytes() {
  std::array<uint8_t, kCount> bytes;
  platform::fillRandom(bytes);
  return bytes;
}

}  // namespace

std::string accountAddress(std::string_view quarid) { return toLower(trimString(quarid)); }

std::string makeSessionId(std::string_view own, std::string_view peer) {
  if (own.empty() || peer.empty()) return "";
  return std::string(own).append(kSessionSeparator).append(peer);
}

std::string makePeerSessionId(const std::string& own, const std::string& to,
                              const std::string& from) {
  // Only the comparison ignores case; the parts keep their spelling. With own "a@x", to "A@x" and
  // from "b@x" the result is "a@x:b@x".
  return std::string(own).append(kSessionSeparator).append(equalsIgnoreCase(own, to) ? from : to);
}

std::string sessionOwner(std::string_view sessionId) {
  const size_t at = sessionId.find(kSessionSeparator);
  return at == sessionId.npos ? "" : std::string(sessionId.substr(0, at));
}

std::string sessionPeer(std::string_view sessionId) {
  return substringAfter(sessionId, kSessionSeparator, /*fromLast=*/false);
}

std::string createGuid() {
  auto bytes = randomBytes<16>();
  bytes[6] = (bytes[6] & 0x0F) | 0x40;  // Version 4 and
  bytes[8] = (bytes[8] & 0x3F) | 0x80;  // the variant of RFC 4122.
  std::string guid = toUpper(hexEncode(std::string(bytes.begin(), bytes.end())));
  // Each position counts the dashes inserted before it, so the order must stay ascending: 13 is 12
  // digits and the dash at 8.
  for (const size_t dash : {8, 13, 18, 23}) guid.insert(dash, 1, '-');
  return guid;
}

int randomInt(int bound) {
  if (bound <= 0) return 0;
  // The two bytes give 0 to 65535. For example, 40000 becomes 7232, and with a bound of 100 the
  // result is 32.
  return std::bit_cast<uint16_t>(randomBytes<2>()) % kRandomRange % bound;
}

}  // namespace lvrx
