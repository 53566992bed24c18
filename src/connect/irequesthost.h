#pragma once

#include <json/forwards.h>

#include <chrono>
#include <functional>
#include <string>

#include "common/terror.h"
#include "connect/qzlvrxheader.h"

namespace lvrx {

// Receives the outcome of a request and its reply as JSON (null when there is none).
using ReplyHandler = std::function<TError(const TError& result, const Json::Value& reply)>;

// What commands and the request channel need of the client above them.
class IRequestHost {
 public:
  virtual ~IRequestHost() = default;

  // Where a service of the address's domain is, or "". Unless `localOnly`, may ask the network.
  virtual std::string getQuaridServiceUrl(const std::string& address, const std::string& serviceKey,
                                          bool localOnly) = 0;
  virtual std::string getCachedQuaridServiceUrl(const std::string& address,
                                                const std::string& serviceKey) = 0;

  // The key under which the reply to this request arrives. May fill the header's extra data.
  virtual std::string getRequestWaitKey(QZLVRXHeader& header) = 0;

  // Registers or withdraws a waiter. A registered waiter keeps a reply until it is awaited.
  virtual void trackRequest(const std::string& key, bool on) = 0;

  // Waits for the reply and withdraws the waiter; code 5 after `timeout`.
  virtual TError waitForResponse(const std::string& key, std::string& reply,
                                 std::chrono::milliseconds timeout) = 0;

  // Runs `handler` once: with the reply, or with code 5 after `timeout`.
  virtual TError addResponseCallback(const std::string& key, std::chrono::milliseconds timeout,
                                     ReplyHandler handler) = 0;

  virtual std::chrono::milliseconds getDefaultTimeout() const = 0;

  // The queue for work that may block, and the queue for listener notifications.
  virtual void postTask(std::function<void()> task) = 0;
  virtual void postCallbackTask(std::function<void()> task) = 0;
};

// Finds the gateway that serves `address`, which may ask the network. Code 14 when there is none.
TError checkTargetLink(IRequestHost& host, const std::string& address, std::string& target);

}  // namespace lvrx
