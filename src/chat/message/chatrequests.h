// What the chat manager's requests about a session have in common.
#pragma once

#include <chrono>
#include <string>

#include "chat/codec/gatewayrequest.h"
#include "chat/model/enums.h"
#include "chat/model/fwd.h"
#include "common/terror.h"
#include "connect/lvrxcommands.h"

namespace lvrx {

class IClient;

// For requests that a user waits for and can do without.
inline constexpr std::chrono::milliseconds kShortTimeout{4000};
inline constexpr RequestOptions kBriefRequest{kShortTimeout, LinkChoice::Short};

struct SessionParties {
  std::string own;
  std::string peer;
};

SessionParties partiesOf(const TSession& session);

// Code 3 when a part is empty.
TError splitSessionId(const std::string& sessionId, SessionParties& parties);

// Whether the own gateway keeps the conversation, in the single-chat command space. Any other is
// kept by the group's.
constexpr bool isSingleDomain(ChatType type) {
  return type == ChatType::Single || type == ChatType::DGroup;
}

// Whether the group's messages are encrypted with its shared key.
constexpr bool isCGroup(ChatType type) {
  return type == ChatType::Group || type == ChatType::CGroup;
}

// The commands for mentions have the same numbers in both command spaces.
constexpr LvrxCommand inSingleSpace(LvrxCommand groupCommand) {
  return {LVRX_CMD_DOMAIN_SINGLE, groupCommand.command};
}

// May ask the server about a "g." address.
bool isNGroup(IClient& client, const SessionParties& parties);

// Whether the session's peer is known to be a person; may ask the address directory. What comes as
// a group's message, or relayed, is all its sender's word, and so has no place in such a session.
bool isPersonsChat(IClient& client, const std::string& sessionId);

// A request to the gateway of the group when `atGroup`, else to the own one.
GatewayRequest makeSessionRequest(const SessionParties& parties, bool atGroup, LvrxCommand command,
                                  std::string body, const RequestOptions& options);

// A request that the peer's gateway hands on to the peer: the server of a D-group or an N-group.
GatewayRequest makeRelayedRequest(const SessionParties& parties, std::string body,
                                  const RequestOptions& options);

}  // namespace lvrx
