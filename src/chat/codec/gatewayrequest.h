// The step that all managers share: send a request, wait for its reply and read it.
//
//   Json::Value reply;
//   const TError result = askGateway(client, {.command = CMD_R_GET_CONTACT,
//                                             .sender = myQuarid,
//                                             .body = makeQueryRequest(query)}, reply);
//
// The result is that of the first step that fails: 14 without a gateway, the link's code, 5 after
// the time-out, 4 for a reply that is not JSON, or the reply's own code and message. A success has
// code 0. Failures are logged under the caller's name, and no waiter is left behind. These calls
// block, on any thread but a session's own.
#pragma once

#include <json/forwards.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "common/sourcelocation.h"
#include "common/terror.h"
#include "connect/irequesthost.h"

namespace lvrx {

// A long session to the target is always used when there is one. This says what is opened when not.
enum class LinkChoice {
  ByGateway,  // A long, logged-in session to the sender's own gateway; a short one to any other.
  Short,      // A connection for this request alone, without login.
};

struct RequestOptions {
  std::optional<std::chrono::milliseconds> timeout;  // The default time-out when not given.
  LinkChoice link = LinkChoice::ByGateway;
  bool requireData = false;  // See parseServerResult.
  // Whether the result holds the reply's data as text too: parseServerResult or parseServerStatus.
  bool dataAsText = true;
};

struct GatewayRequest {
  LvrxCommand command;
  std::string sender;    // An own address.
  std::string receiver;  // Empty for a request to the service itself.
  std::string via;       // Whose gateway serves it; when empty the receiver's, else the sender's.
  std::string packetId;  // A new GUID when empty.
  std::string extraData;
  std::string body;
  RequestOptions options;
};

// Finds the gateway and makes the header. `reply` is set whenever the reply is JSON.
TError askGateway(IRequestHost& host, const GatewayRequest& request, Json::Value& reply,
                  SourceLocation origin = SourceLocation::current());

// For a caller that needs only the outcome.
TError askGateway(IRequestHost& host, const GatewayRequest& request,
                  SourceLocation origin = SourceLocation::current());

// For a caller that makes the header itself. `header` is updated to what was sent.
TError sendAndRead(IRequestHost& host, QZLVRXHeader& header, std::string_view payload,
                   Json::Value& reply, const RequestOptions& options = {},
                   SourceLocation origin = SourceLocation::current());

// sendAndRead for a caller that needs most of the reply's long texts only in part: `reply` is the
// reply with each text longer than `kept` units cut (see shortenLongTexts), judged with
// parseServerStatus. When a text was cut, `whole` is the reply's text, else it is empty.
TError sendAndReadCut(IRequestHost& host, QZLVRXHeader& header, std::string_view payload,
                      size_t kept, Json::Value& reply, std::string& whole,
                      const RequestOptions& options = {},
                      SourceLocation origin = SourceLocation::current());

// The same, but the reply is left as text and not judged.
TError sendAndWait(IRequestHost& host, QZLVRXHeader& header, std::string_view payload,
                   std::string& reply, const RequestOptions& options = {},
                   SourceLocation origin = SourceLocation::current());

// Only sends. To wait for several replies at once, make a `PendingReply` before each send.
TError sendToLink(IRequestHost& host, QZLVRXHeader& header, std::string_view payload,
                  LinkChoice link, SourceLocation origin = SourceLocation::current());

// Parses a reply and judges it with parseServerResult.
TError readReply(std::string_view text, Json::Value& reply, bool requireData = false);

}  // namespace lvrx
