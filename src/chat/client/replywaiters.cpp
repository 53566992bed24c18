#include "chat/client/replywaiters.h"

#include "chat/codec/gatewayrequest.h"
#include "common/json.h"
#include "common/task/trace.h"

namespace lvrx {

TError ReplyWaiters::wait(const std::string& key, std::string& reply,
                          std::chrono::milliseconds timeout) {
  TSemaphore::Result result = tracker_.waitFor(key, static_cast<int>(timeout.count()));
  if (result.status != TSemaphore::Status::Success) return {kErrTimeout, "LVRX request timeout"};
  reply = std::move(result.resp);
  return {};
}

void ReplyWaiters::addHandler(const std::string& key, std::chrono::milliseconds timeout,
                              ReplyHandler handler) {
  const std::lock_guard lock(mutex_);
  if (!handlers_.try_emplace(key, std::move(handler)).second) return;
  timer_.schedule([this, key] { expire(key); }, timeout.count(), key);
}

bool ReplyWaiters::complete(const std::string& key, std::string_view reply) {
  if (tracker_.notify(key, reply)) return true;
  ReplyHandler handler = takeHandler(key);
  if (!handler) return false;
  queue_.addTask(trace_task([handler = std::move(handler), reply = std::string(reply)] {
    runReplyHandler(handler, reply);
  }));
  return true;
}

// Of a reply and a time-out that race, only the one that gets the handler here goes on.
ReplyHandler ReplyWaiters::takeHandler(const std::string& key) {
  const std::lock_guard lock(mutex_);
  auto pending = handlers_.extract(key);
  if (pending.empty()) return nullptr;
  timer_.cancel(key);
  return std::move(pending.mapped());
}

void ReplyWaiters::expire(const std::string& key) {
  if (const ReplyHandler handler = takeHandler(key)) handler({kErrTimeout, ""}, Json::Value());
}

TError runReplyHandler(const ReplyHandler& handler, const std::string& reply) {
  Json::Value value;
  const TError result = readReply(reply, value);
  return handler ? handler(result, value) : result;
}

}  // namespace lvrx
