#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "connect/waiters.h"

namespace lvrx {

// The numbers show in the log, and those of the refusals in the result of a send.
enum class LoginStatus {
  InProgress = 0,
  LoggedIn = 1,
  NotLoggedIn = 2,
  Forbidden = 3,
  NotAcceptable = 4,
};

// The login state of one own address on one session. Thread-safe.
class AuthToken {
 public:
  // One exchange of login frames. Its owner carries it out and sets the outcome; others share it.
  struct Attempt {
    std::shared_ptr<ResultWaiter> outcome;
    bool isOwner = false;
  };

  explicit AuthToken(std::string quarid) : quarid_(std::move(quarid)) {}

  const std::string& quarid() const { return quarid_; }
  LoginStatus status() const;

  // The attempt that is running or has logged the address in; failing that, a new one.
  Attempt beginLogin();

  // Ends an own attempt. The status follows `result` unless reset() came in between.
  void finishLogin(const Attempt& attempt, const TError& result);

  // Records an outcome that needed no exchange. True when listeners have yet to hear of the status.
  bool settle(const TError& result);

  // The connection is gone: the address is not logged in, and waitLogin() answers `reason`.
  void reset(const TError& reason);

  void forbid();

  // The outcome of the running login, or of the last one.
  TError waitLogin(std::chrono::milliseconds timeout) { return loginWaiter_.wait(timeout); }

 private:
  bool isActive() const;
  void setStatus(LoginStatus status);

  const std::string quarid_;
  mutable std::mutex mutex_;
  LoginStatus status_ = LoginStatus::NotLoggedIn;
  bool reported_ = false;
  std::shared_ptr<ResultWaiter> attempt_;
  ResultWaiter loginWaiter_;
};

// The own addresses that a session knows. Thread-safe.
class AuthTokens {
 public:
  std::shared_ptr<AuthToken> obtain(const std::string& quarid);
  std::shared_ptr<AuthToken> find(const std::string& quarid) const;
  void erase(const std::string& quarid);

  // In address order.
  std::vector<std::shared_ptr<AuthToken>> all() const;

  // The first token whose whole address occurs in `text`: "ba@x" does not name "a@x".
  std::shared_ptr<AuthToken> findNamedIn(std::string_view text) const;

 private:
  mutable std::mutex mutex_;
  std::map<std::string, std::shared_ptr<AuthToken>> tokens_;
};

}  // namespace lvrx
