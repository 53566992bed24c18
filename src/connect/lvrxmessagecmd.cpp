/*
 * Takes one request through gateway lookup, sending and reply, either on the calling thread or as
 * steps that may move to a worker. Both routes store the receiver's gateway as the header's target
 * address, then may look up the sender's gateway to decide on a short link. The synchronous route
 * blocks for the reply, while the asynchronous one registers a handler and returns in progress.
 * Both hand a reply to the same completion step, whose atomic flag makes a command good for a
 * single execution.
 */
#include "connect/lvrxmessagecmd.h"

#include "common/json.h"
#include "common/settings.h"
#include "connect/linkerrors.h"
#include "connect/pendingreply.h"
#include "connect/tlinkmanager.h"
#include "tlog/log.h"

namespace lvrx {
namespace {

TError inProgress() { return {kInProgress, "cmd is in progress."}; }

}  // namespace

TError LVRXMessageCmd::execute() {
  if (context_.header.receiver.empty()) return {kErrNoSession, "lvrx cmd not inited"};
  TError result =
      isAsync_ ? continueWithGatewayOf(context_.receiverAddress, &LVRXMessageCmd::onReceiverGateway)
               : runSync();
  LOG_INFO << logPrefix() << "execute" << result;
  return result;
}

TError LVRXMessageCmd::runSync() {
  QZLVRXHeader& header = context_.header;
  header.targetAddress = lookUpGateway(context_.receiverAddress);
  if (header.targetAddress.empty()) return {kErrDns, "failed to get receiver address"};
  if (context_.resolveSender) {
    const std::string gateway = lookUpGateway(header.sender);
    if (gateway.empty()) return {kErrDns, "failed to get sender address"};
    if (gateway != header.targetAddress) context_.useShortLink = true;
  }
  return sendAndWait();
}

TError LVRXMessageCmd::sendAndWait() {
  PendingReply pending(host_, context_.header);
  // A failed send returns before anything is awaited, so the destructor of `pending` ends the
  // tracking that its constructor began.
  if (TError error = send(); !error.isSuccess()) return error;
  std::string text;
  if (TError error = pending.wait(text, context_.timeout); !error.isSuccess()) return error;

  Json::Value reply;
  const TError parsed = parseJson(text, reply);
  // Text that does not parse still reaches the callback, with the parse error as its result.
  return complete(parsed.isSuccess() ? parseServerResult(reply) : parsed, reply);
}

// Goes on at once when the gateway is cached, and otherwise on a worker that may ask the network.
TError LVRXMessageCmd::continueWithGatewayOf(const std::string& address, GatewayStep next) {
  const std::string cached =
      host_.getCachedQuaridServiceUrl(address, settings::kGatewayService.value());
  if (!cached.empty()) return (this->*next)(cached);

  // The task holds a reference to the command and its own copy of the address, because execute()
  // may return first. The step's result is dropped on the worker, so a failure reaches the caller
  // through complete().
  host_.postTask([self = shared_from_this(), address, next] {
    if (const std::string gateway = self->lookUpGateway(address); !gateway.empty()) {
      (*self.*next)(gateway);
    } else {
      self->complete({kErrDns, "failed to get quarid address"}, {});
    }
  });
  return inProgress();
}

TError LVRXMessageCmd::onReceiverGateway(const std::string& gateway) {
  // Stored before the sender's lookup, because onSenderGateway() compares with it.
  context_.header.targetAddress = gateway;
  if (!context_.resolveSender) return sendAsync();
  return continueWithGatewayOf(context_.header.sender, &LVRXMessageCmd::onSenderGateway);
}

TError LVRXMessageCmd::onSenderGateway(const std::string& gateway) {
  context_.useShortLink = gateway != context_.header.targetAddress;
  return sendAsync();
}

// Registers the handler before sending, so that a quick reply finds it. A failure is both passed
// to complete() and returned, so the callback may run before execute() returns.
TError LVRXMessageCmd::sendAsync() {
  TError result =
      host_.addResponseCallback(host_.getRequestWaitKey(context_.header), context_.timeout,
                                std::bind_front(&LVRXMessageCmd::complete, shared_from_this()));
  if (result.isSuccess()) result = send();
  if (result.isSuccess()) return inProgress();
  complete(result, {});
  return result;
}

std::string LVRXMessageCmd::lookUpGateway(const std::string& address) {
  return host_.getQuaridServiceUrl(address, settings::kGatewayService.value(), false);
}

TError LVRXMessageCmd::send() {
  const bool isShortLink = context_.useShortLink;
  return TLinkManager::getInstance().sendMessage(context_.header, context_.payload, isShortLink,
                                                 !isShortLink);
}

// The first outcome wins: after a failed send the registered time-out still fires.
TError LVRXMessageCmd::complete(const TError& result, const Json::Value& reply) {
  // The exchange comes first, so the flag is set even without a callback. A later call finds it
  // true and only hands its own result back.
  if (completed_.exchange(true) || !callback_) return result;
  return callback_(result, reply);
}

std::string LVRXMessageCmd::logPrefix() const {
  return "[commad:" + name_ + ".desc:" + desc_ + ",isAsync:" + (isAsync_ ? "1" : "0") + "] ";
}

LVRXMessageCmdManager& LVRXMessageCmdManager::getInstance() {
  static LVRXMessageCmdManager instance;
  return instance;
}

std::shared_ptr<LVRXMessageCmd> LVRXMessageCmdManager::createCmd(IRequestHost& host,
                                                                 LVRXMessageCmd* parent) {
  // Names nest: the first child of "2-1" is "2-1-1".
  std::string name = parent ? parent->name_ + "-" + std::to_string(++parent->childCounter_)
                            : std::to_string(++cmdCounter_);
  return std::make_shared<LVRXMessageCmd>(host, std::move(name));
}

}  // namespace lvrx
