#pragma once

#include <string>
#include <string_view>

namespace lvrx {

inline constexpr std::string_view kSessionSeparator = ":";

// "own:peer"; "" when either is empty.
std::string makeSessionId(std::string_view own, std::string_view peer);

// The session of `own` with whichever of `to` and `from` is the other party.
std::string makePeerSessionId(const std::string& own, const std::string& to,
                              const std::string& from);

// The text before and behind the first ":" of a session id; "" when it has none.
std::string sessionOwner(std::string_view sessionId);
std::string sessionPeer(std::string_view sessionId);

// Whether the session's peer is a topic, whose id is no address.
inline bool isTopicSessionId(std::string_view sessionId) {
  const std::string peer = sessionPeer(sessionId);
  return !peer.empty() && peer.find('@') == std::string::npos;
}

// The text before and behind the first "@" of an address; "" when it has none.
inline std::string addressUser(std::string_view address) {
  const size_t at = address.find('@');
  return at == std::string_view::npos ? "" : std::string(address.substr(0, at));
}
inline std::string addressDomain(std::string_view address) {
  const size_t at = address.find('@');
  return at == std::string_view::npos ? "" : std::string(address.substr(at + 1));
}

// The form in which an own address names its account and its key store: without surrounding
// spaces, in lower case.
std::string accountAddress(std::string_view quarid);

// A random GUID in upper-case hexadecimal groups of 8-4-4-4-12.
std::string createGuid();

// A number from 0 to `bound` - 1, and never above 32767. Not for secrets.
int randomInt(int bound);

}  // namespace lvrx
