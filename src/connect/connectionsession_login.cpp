#include "common/scopeexit.h"
#include "common/text.h"
#include "connect/connectionsession.h"
#include "tlog/log.h"

namespace lvrx {
namespace {

// Only 200 confirms a login or logout, so no other code may pass for a success further up.
TError unknownReply(int code, const char* desc) {
  const TError result(code, desc);
  return result.isSuccess() || code == kErrStillWaiting ? TError(kErrFailed, desc) : result;
}

}  // namespace

TError ConnectionSession::login(const std::string& quarid, bool force) {
  return innerLogin(*tokens_.obtain(quarid), force, LoginCause::Caller);
}

bool ConnectionSession::isLoggedIn(const std::string& quarid) const {
  const auto token = tokens_.find(quarid);
  return isConnected() && token && token->status() == LoginStatus::LoggedIn;
}

void ConnectionSession::doLoginAll() {
  LOG_INFO << prefix() << "doLoginAll";
  if (!usesLogin()) return;
  for (const auto& token : tokens_.all()) {
    // The address may have logged out while those before it were logged in.
    if (stopped_ || tokens_.find(token->quarid()) != token) continue;
    const LoginStatus status = token->status();
    LOG_INFO << prefix() << "tryLogin:" << token->quarid()
             << " status:" << static_cast<int>(status);
    if (status != LoginStatus::InProgress) innerLogin(*token, false, LoginCause::Automatic);
  }
}

TError ConnectionSession::ensureLoggedIn(const std::string& quarid) {
  const auto token = tokens_.obtain(quarid);
  const LoginStatus status = token->status();
  if (status == LoginStatus::LoggedIn) return {};
  if (status == LoginStatus::NotLoggedIn) {
    LOG_INFO << prefix() << "send but unlogined.start login";
    return innerLogin(*token, false, LoginCause::Automatic);
  }
  if (status != LoginStatus::InProgress) return {static_cast<int>(status), "forbidden"};

  LOG_INFO << prefix() << "send but not login to server wait login...";
  TError result = token->waitLogin(options_.timings.outcome);
  LOG_INFO << prefix() << "send but not connect to server wait connect login res:" << result;
  return result;
}

TError ConnectionSession::innerLogin(AuthToken& token, bool force, LoginCause cause) {
  const auto [result, packetId] = obtainLogin(token, force, cause);
  LOG_INFO << prefix() << (cause == LoginCause::Caller ? "[login] " : "[innerlogin] ")
           << token.quarid() << " packedId:" << packetId
           << " login status:" << static_cast<int>(token.status()) << " login code:" << result.code
           << ", desc:" << result.desc;
  return result;
}

ConnectionSession::LoginOutcome ConnectionSession::obtainLogin(AuthToken& token, bool force,
                                                               LoginCause cause) {
  if (token.status() == LoginStatus::LoggedIn) return {{kServerOk, "login"}};
  if (const auto result = resultWithoutTraffic(token, force, cause)) {
    if (token.settle(*result) && !options_.isShortLink) {
      callback_.onLoginResp(token.quarid(), name_, *result);
    }
    return {*result};
  }

  const auto attempt = token.beginLogin();
  if (!attempt.isOwner) {
    return {attempt.outcome->wait(options_.timings.loginReply + options_.timings.outcome)};
  }
  const LoginOutcome outcome = askToLogIn(token.quarid());
  token.finishLogin(attempt, outcome.result);
  // No login returns before the callback has heard of it.
  callback_.onLoginResp(token.quarid(), name_, outcome.result);
  attempt.outcome->set(outcome.result);
  return outcome;
}

ConnectionSession::LoginOutcome ConnectionSession::askToLogIn(const std::string& quarid) {
  TLvrxPack pack;
  if (TError error = callback_.genLoginData(name_, quarid, pack); !error.isSuccess()) {
    LOG_INFO << prefix() << "get login pack failed:" << error;
    return {error};
  }
  LOG_INFO << prefix() << "[login] start:" << quarid << " packetId:" << pack.packetId;
  return {exchangeLogin(pack), pack.packetId};
}

// Empty when the gateway has to be asked. Only a caller's own login waits for a connection.
std::optional<TError> ConnectionSession::resultWithoutTraffic(AuthToken& token, bool force,
                                                              LoginCause cause) {
  if (token.quarid().empty()) return TError(kErrBadParameter, "quarid or login callback null");
  if (!usesLogin()) return TError(kServerOk, "login");
  if (cause == LoginCause::Caller) {
    if (TError error = waitConnect("login"); !error.isSuccess()) return error;
  } else if (!isConnected()) {
    return TError(kErrLoginFailed, "not connected to server when login");
  }
  if (force) return std::nullopt;
  const LoginStatus status = token.status();
  if (status == LoginStatus::Forbidden) return TError(kErrForbidden, token.quarid());
  if (status == LoginStatus::NotAcceptable) return TError(kErrNotAcceptable, token.quarid());
  return std::nullopt;
}

TError ConnectionSession::exchangeLogin(const TLvrxPack& pack) {
  const auto reply = exchange(pack, options_.timings.loginReply);
  if (!reply) return {kErrLoginNotSent, "failed to send login data to server."};
  if (reply->status == TSemaphore::Status::Timeout) {
    return {kErrTimeout, "login failed, reason timeout"};
  }
  if (reply->status == TSemaphore::Status::Cancel) {
    return {kErrLoginNotSent, "login failed, reason canceled"};
  }
  const int code = toInt(reply->resp);
  if (code == kServerOk) return {code, "login success"};
  if (code == kErrForbidden || code == kErrNotAcceptable) {
    return {code, "login response unavailable"};
  }
  return unknownReply(code, "login response unknown");
}

TError ConnectionSession::logout(const std::string& quarid, bool force) {
  if (options_.isShortLink) return {};
  const auto token = tokens_.find(quarid);
  if (!force && (!token || token->status() != LoginStatus::LoggedIn)) {
    return {kErrLink, quarid + " not login."};
  }

  TError result(kErrLink, "no connected:" + name_);
  if (isConnected()) {
    TLvrxPack pack;
    if (TError error = callback_.genLogoutData(name_, quarid, pack); !error.isSuccess()) {
      LOG_INFO << prefix() << "get logout pack failed:" << error;
      return error;
    }
    result = exchangeLogout(pack, force);
  }
  if (result.code == kServerOk || force) {
    tokens_.erase(quarid);
    result.code = kOk;
  }
  LOG_INFO << prefix() << "[logout] " << quarid << " logout code:" << result.code
           << ",desc:" << result.desc;
  callback_.onLogoutResp(quarid, name_, result);
  return result;
}

TError ConnectionSession::exchangeLogout(const TLvrxPack& pack, bool force) {
  LOG_INFO << prefix() << "[logout] send logout packetId:" << pack.packetId;
  const TError notSent(kErrLink, "failed to send logout data to server.");
  if (force) return doSend(pack.data) ? TError() : notSent;

  const auto reply = exchange(pack, options_.timings.logoutReply);
  if (!reply) return notSent;
  if (reply->status == TSemaphore::Status::Timeout) {
    return {kErrTimeout, "logout failed, reason timeout"};
  }
  if (reply->status == TSemaphore::Status::Cancel) {
    return {kErrLink, "logout failed, reason canceled"};
  }
  const int code = toInt(reply->resp);
  if (code == kServerOk) return {code, "logout success"};
  return unknownReply(code, "logout response unknown");
}

// Writes a control frame and waits for the code of its reply. Empty when the write failed.
std::optional<TSemaphore::Result> ConnectionSession::exchange(const TLvrxPack& pack,
                                                              std::chrono::milliseconds timeout) {
  tracker_.setWaiter(pack.packetId, true);
  sendedControls_.add(pack.packetId);
  const ScopeExit withdraw([&] {
    sendedControls_.take(pack.packetId);
    tracker_.setWaiter(pack.packetId, false);
  });
  if (!doSend(pack.data)) return std::nullopt;
  return tracker_.waitFor(pack.packetId, static_cast<int>(timeout.count()));
}

}  // namespace lvrx
