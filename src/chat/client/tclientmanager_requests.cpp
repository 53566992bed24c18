// Requests to the gateway and their replies.

#include "chat/client/tclientmanager.h"
#include "chat/codec/gatewayrequest.h"
#include "chat/codec/groupkind.h"
#include "common/json.h"
#include "common/settings.h"
#include "common/task/trace.h"

namespace lvrx {
namespace {

// Tells the gateway which of its group services a request is for.
const char* groupServiceOf(GroupKind kind) {
  return kind == GroupKind::DGroup ? "A000" : kind == GroupKind::NGroup ? "B000" : "C000";
}

}  // namespace

std::chrono::milliseconds TClientManagerImpl::getDefaultTimeout() const {
  return config_.getDefaultTimeout();
}

std::string TClientManagerImpl::getRequestWaitKey(QZLVRXHeader& header) {
  if (!header.is(CMD_DGROUP_OPERATION)) return header.packetId;
  if (header.extraData.empty()) {
    Json::Value extraData;
    extraData["type"] = groupServiceOf(groupKindOf(*this, header.sender, header.receiver));
    header.extraData = styledJson(extraData);
  }
  return header.packetId + kSecondReplySuffix;
}

void TClientManagerImpl::trackRequest(const std::string& key, bool on) { waiters_.track(key, on); }

TError TClientManagerImpl::waitForResponse(const std::string& key, std::string& reply,
                                           std::chrono::milliseconds timeout) {
  return waiters_.wait(key, reply, timeout);
}

TError TClientManagerImpl::addResponseCallback(const std::string& key,
                                               std::chrono::milliseconds timeout,
                                               ReplyHandler handler) {
  waiters_.addHandler(key, timeout, std::move(handler));
  return {};
}

bool TClientManagerImpl::handleResponse(const std::string& key, const std::string& reply) {
  return waiters_.complete(key, reply);
}

TError TClientManagerImpl::DoSendMessage(QZLVRXHeader& header, const std::string& payload,
                                         std::chrono::milliseconds timeout, Completion completion,
                                         ReplyHandler handler) {
  if (timeout.count() < 0) timeout = getDefaultTimeout();
  if (!completion) {
    std::string reply;
    const TError answered = sendAndWait(*this, header, payload, reply, {.timeout = timeout});
    return answered.isSuccess() ? runReplyHandler(handler, reply) : answered;
  }

  const std::string key = getRequestWaitKey(header);
  waiters_.addHandler(key, timeout, std::move(handler));
  const TError sent = sendToLink(*this, header, payload, LinkChoice::ByGateway);
  if (sent.isSuccess()) return {kInProgress, key};
  // The handler may have had a time-out, or the news of a lost connection, during the send.
  if (waiters_.removeHandler(key)) completion(sent);
  return sent;
}

TError TClientManagerImpl::runWithTargetAddress(
    const std::string& quarid, Completion completion,
    std::function<TError(const std::string& target)> send) {
  if (!send) return {kErrBadParameter, ""};
  const std::string known = getCachedQuaridServiceUrl(quarid, settings::kGatewayService.value());
  if (!known.empty()) return send(known);

  const auto lookUpAndSend = [this, quarid, completion, send] {
    std::string target;
    const TError found = checkTargetLink(*this, quarid, target);
    if (found.isSuccess()) return send(target);
    if (completion) completion(found);
    return found;
  };
  if (!completion) return lookUpAndSend();
  postMessageTask(trace_task(lookUpAndSend));
  return {kInProgress, ""};
}

}  // namespace lvrx
