#include "chat/codec/gatewayrequest.h"

#include "chat/codec/requestheader.h"
#include "chat/ftsdb/shortenedjson.h"
#include "common/json.h"
#include "connect/pendingreply.h"
#include "connect/tlinkmanager.h"
#include "tlog/log.h"

namespace lvrx {
namespace {

// "lvrx::Class::operation" of "Result lvrx::Class::operation(Arguments)".
std::string_view operationOf(const SourceLocation& origin) {
  std::string_view name = origin.function_name();
  name = name.substr(0, name.find('('));
  return name.substr(name.rfind(' ') + 1);
}

bool goesToOwnGateway(IRequestHost& host, const QZLVRXHeader& header) {
  std::string ownGateway;
  checkTargetLink(host, header.sender, ownGateway);
  return ownGateway == header.targetAddress;
}

const std::string& servedAddress(const GatewayRequest& request) {
  if (!request.via.empty()) return request.via;
  return request.receiver.empty() ? request.sender : request.receiver;
}

QZLVRXHeader headerOf(const GatewayRequest& request, const std::string& target) {
  QZLVRXHeader header =
      request.receiver.empty()
          ? makeRequestHeader(request.command, request.sender, request.packetId, target)
          : makePeerRequestHeader(request.command, request.sender, request.receiver,
                                  request.packetId, target);
  header.extraData = request.extraData;
  return header;
}

}  // namespace

TError askGateway(IRequestHost& host, const GatewayRequest& request, Json::Value& reply,
                  SourceLocation origin) {
  std::string target;
  if (TError found = checkTargetLink(host, servedAddress(request), target); !found.isSuccess()) {
    return found;
  }
  QZLVRXHeader header = headerOf(request, target);
  return sendAndRead(host, header, request.body, reply, request.options, origin);
}

TError askGateway(IRequestHost& host, const GatewayRequest& request, SourceLocation origin) {
  Json::Value reply;
  return askGateway(host, request, reply, origin);
}

TError sendAndRead(IRequestHost& host, QZLVRXHeader& header, std::string_view payload,
                   Json::Value& reply, const RequestOptions& options, SourceLocation origin) {
  std::string text;
  if (TError answered = sendAndWait(host, header, payload, text, options, origin);
      !answered.isSuccess()) {
    return answered;
  }
  const TError parsed = parseJson(text, reply);
  // The text is let go of before the result takes the reply's data as text once more: a page of
  // messages can be tens of megabytes.
  std::string().swap(text);
  if (!parsed.isSuccess()) return parsed;
  return options.dataAsText ? parseServerResult(reply, options.requireData)
                            : parseServerStatus(reply, options.requireData);
}

TError sendAndReadCut(IRequestHost& host, QZLVRXHeader& header, std::string_view payload,
                      size_t kept, Json::Value& reply, std::string& whole,
                      const RequestOptions& options, SourceLocation origin) {
  whole.clear();
  std::string text;
  if (TError answered = sendAndWait(host, header, payload, text, options, origin);
      !answered.isSuccess()) {
    return answered;
  }
  const std::optional<std::string> cut = shortenLongTexts(text, kept);
  const TError parsed = parseJson(cut ? *cut : text, reply);
  if (cut) whole = std::move(text);
  if (!parsed.isSuccess()) return parsed;
  return parseServerStatus(reply, options.requireData);
}

TError sendAndWait(IRequestHost& host, QZLVRXHeader& header, std::string_view payload,
                   std::string& reply, const RequestOptions& options, SourceLocation origin) {
  PendingReply pending(host, header);
  if (TError sent = sendToLink(host, header, payload, options.link, origin); !sent.isSuccess()) {
    return sent;
  }
  const TError answered = pending.wait(reply, options.timeout.value_or(host.getDefaultTimeout()));
  if (!answered.isSuccess()) {
    LOG_ERROR << "In " << operationOf(origin) << ", " << header.packetId << " wait server timeout";
  }
  return answered;
}

TError sendToLink(IRequestHost& host, QZLVRXHeader& header, std::string_view payload,
                  LinkChoice link, SourceLocation origin) {
  const bool longLink = link == LinkChoice::ByGateway && goesToOwnGateway(host, header);
  const TError sent = TLinkManager::getInstance().sendMessage(header, payload, !longLink, longLink);
  if (!sent.isSuccess()) LOG_ERROR << "In " << operationOf(origin) << ", failed to sendMessage";
  return sent;
}

TError readReply(std::string_view text, Json::Value& reply, bool requireData) {
  const TError parsed = parseJson(text, reply);
  return parsed.isSuccess() ? parseServerResult(reply, requireData) : parsed;
}

}  // namespace lvrx
