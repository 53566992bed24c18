#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "connect/irequesthost.h"

namespace lvrx {

// The request of a command, and how it is to travel.
struct LVRXMessageContext {
  QZLVRXHeader header;
  std::string payload;
  std::string receiverAddress;  // Its gateway becomes the header's target address.
  std::chrono::milliseconds timeout{30};
  bool resolveSender = true;  // Use a short link when the sender is on another gateway.
  bool useShortLink = false;
};

// Carries one request from the lookup of its gateway to its reply. Set it up, execute it once and
// then leave it alone.
class LVRXMessageCmd : public std::enable_shared_from_this<LVRXMessageCmd> {
 public:
  // Commands come from LVRXMessageCmdManager::createCmd.
  LVRXMessageCmd(IRequestHost& host, std::string name) : host_(host), name_(std::move(name)) {}

  void setRequest(LVRXMessageContext request) { context_ = std::move(request); }
  void setDesc(std::string desc) { desc_ = std::move(desc); }
  void setCallback(ReplyHandler callback) { callback_ = std::move(callback); }
  void setAsync(bool isAsync) { isAsync_ = isAsync; }
  const std::string& getName() const { return name_; }

  // Synchronous: only a reply reaches the callback, whose result is then returned; earlier failures
  // and the time-out are just returned.
  // Asynchronous: returns 399 "cmd is in progress." or the failure to send, and the callback gets
  // the outcome, whatever it is, exactly once.
  TError execute();

 private:
  friend class LVRXMessageCmdManager;
  using GatewayStep = TError (LVRXMessageCmd::*)(const std::string& gateway);

  TError runSync();
  TError sendAndWait();

  TError continueWithGatewayOf(const std::string& address, GatewayStep next);
  TError onReceiverGateway(const std::string& gateway);
  TError onSenderGateway(const std::string& gateway);
  TError sendAsync();

  std::string lookUpGateway(const std::string& address);
  TError send();
  TError complete(const TError& result, const Json::Value& reply);
  std::string logPrefix() const;

  IRequestHost& host_;
  const std::string name_;
  std::string desc_;
  LVRXMessageContext context_;
  ReplyHandler callback_;
  bool isAsync_ = false;
  std::atomic<bool> completed_ = false;
  std::atomic<int> childCounter_ = 0;
};

// Makes commands and names them for the log: "1", "2", and "2-1" for the first child of "2".
class LVRXMessageCmdManager {
 public:
  static LVRXMessageCmdManager& getInstance();

  // `host` must outlive the commands that are made for it.
  std::shared_ptr<LVRXMessageCmd> createCmd(IRequestHost& host, LVRXMessageCmd* parent = nullptr);

 private:
  std::atomic<int> cmdCounter_ = 0;
};

}  // namespace lvrx
