#include "connect/authtoken.h"

#include "common/text.h"

namespace lvrx {
namespace {

LoginStatus statusAfter(const TError& result) {
  switch (result.code) {
    case kServerOk:
      return LoginStatus::LoggedIn;
    case kErrForbidden:
      return LoginStatus::Forbidden;
    case kErrNotAcceptable:
      return LoginStatus::NotAcceptable;
    default:
      return LoginStatus::NotLoggedIn;
  }
}

bool isAddressCharacter(char c) {
  return isAsciiLetter(c) || isAsciiDigit(c) || contains("._-+@", {&c, 1});
}

bool namesAddress(std::string_view text, std::string_view address) {
  if (address.empty()) return false;
  for (size_t at = text.find(address); at != text.npos; at = text.find(address, at + 1)) {
    std::string_view rest = text.substr(at + address.size());
    if (rest.starts_with('.')) rest.remove_prefix(1);  // It may end a sentence.
    const bool startsHere = at == 0 || !isAddressCharacter(text[at - 1]);
    if (startsHere && (rest.empty() || !isAddressCharacter(rest.front()))) return true;
  }
  return false;
}

}  // namespace

LoginStatus AuthToken::status() const {
  std::lock_guard lock(mutex_);
  return status_;
}

AuthToken::Attempt AuthToken::beginLogin() {
  std::lock_guard lock(mutex_);
  if (attempt_ && isActive()) return {attempt_};
  attempt_ = std::make_shared<ResultWaiter>();
  loginWaiter_.reopen();
  setStatus(LoginStatus::InProgress);
  return {attempt_, true};
}

void AuthToken::finishLogin(const Attempt& attempt, const TError& result) {
  std::lock_guard lock(mutex_);
  if (attempt.outcome == attempt_) {
    setStatus(statusAfter(result));
    loginWaiter_.set(result);
  }
  if (status_ == statusAfter(result)) reported_ = true;
}

bool AuthToken::settle(const TError& result) {
  std::lock_guard lock(mutex_);
  if (isActive()) return false;
  setStatus(statusAfter(result));
  loginWaiter_.set(result);
  return !std::exchange(reported_, true);
}

void AuthToken::reset(const TError& reason) {
  std::lock_guard lock(mutex_);
  attempt_.reset();
  setStatus(LoginStatus::NotLoggedIn);
  loginWaiter_.set(reason);
}

void AuthToken::forbid() {
  std::lock_guard lock(mutex_);
  setStatus(LoginStatus::Forbidden);
}

bool AuthToken::isActive() const {
  return status_ == LoginStatus::InProgress || status_ == LoginStatus::LoggedIn;
}

void AuthToken::setStatus(LoginStatus status) {
  if (std::exchange(status_, status) != status) reported_ = false;
}

std::shared_ptr<AuthToken> AuthTokens::obtain(const std::string& quarid) {
  std::lock_guard lock(mutex_);
  auto& token = tokens_[quarid];
  if (!token) token = std::make_shared<AuthToken>(quarid);
  return token;
}

std::shared_ptr<AuthToken> AuthTokens::find(const std::string& quarid) const {
  std::lock_guard lock(mutex_);
  const auto entry = tokens_.find(quarid);
  return entry == tokens_.end() ? nullptr : entry->second;
}

void AuthTokens::erase(const std::string& quarid) {
  std::lock_guard lock(mutex_);
  tokens_.erase(quarid);
}

std::vector<std::shared_ptr<AuthToken>> AuthTokens::all() const {
  std::lock_guard lock(mutex_);
  std::vector<std::shared_ptr<AuthToken>> tokens;
  for (const auto& [quarid, token] : tokens_) tokens.push_back(token);
  return tokens;
}

std::shared_ptr<AuthToken> AuthTokens::findNamedIn(std::string_view text) const {
  for (const auto& token : all()) {
    if (namesAddress(text, token->quarid())) return token;
  }
  return nullptr;
}

}  // namespace lvrx
