#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "adapterbiz/cactioncommandparse.h"
#include "adapterbiz/eventsink.h"

namespace lvrx {

// The engine as the module's functions see it. Used on the JavaScript thread only.
class IQZClientSDK {
 public:
  virtual ~IQZClientSDK() = default;

  // Starts the engine. 0 on success; the security library's code when the key store does not open;
  // -1 when `configuration` is no JSON object or the databases do not open. May be tried again.
  virtual int InitSDK(const std::string& configuration) = 0;

  // Outcomes are dropped; the commands "login" and "logout" report theirs.
  virtual void Login(const std::string& quarid) = 0;
  virtual void Logout() = 0;

  // Sends all events to `sink` from now on, which must live as long as the process. Call it once.
  virtual void SetListener(IEventSink& sink) = 0;

  virtual void SetCommandParse(std::unique_ptr<IActionCommandParse> parser) = 0;

  // The command's answer; the plain text "parse json failed" unless `envelope` is a JSON object.
  virtual std::string ExecuteCommand(const std::string& envelope) = 0;
};

class INetChangedNotify {
 public:
  virtual ~INetChangedNotify() = default;
  virtual void onNetChanged(bool connected) = 0;
};

class CQZClientSDK : public IQZClientSDK, public INetChangedNotify {
 public:
  int InitSDK(const std::string& configuration) override;
  void Login(const std::string& quarid) override;
  void Logout() override;
  void SetListener(IEventSink& sink) override;
  void SetCommandParse(std::unique_ptr<IActionCommandParse> parser) override;
  std::string ExecuteCommand(const std::string& envelope) override;
  void onNetChanged(bool connected) override;

 private:
  std::unique_ptr<IActionCommandParse> parser_;
  std::string quarid_;  // Of the last Login().
  uint64_t commandCount_ = 0;
};

}  // namespace lvrx
