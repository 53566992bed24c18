#include "adapterbiz/request.h"

#include <stdexcept>

#include "adapterbiz/json/resultjson.h"
#include "common/ids.h"

namespace lvrx {

Request::Request(Params params, const std::string& text, IEventSink* sink)
    : Params(std::move(params)), text_(text), sink_(sink) {}

EventPoster Request::events() const {
  if (!sink_) throw std::logic_error("no event sink");
  return EventPoster(*sink_);
}

std::string Request::account(std::string_view name) const {
  return accountAddress(getStringParam(name));
}

std::vector<std::string> Request::accounts(std::string_view name) const {
  std::vector<std::string> addresses = getStringArrayParam(name);
  for (std::string& address : addresses) address = accountAddress(address);
  return addresses;
}

std::string Request::sessionIdOf(std::string_view ownName, std::string_view peerName) const {
  return makeSessionId(account(ownName), getStringParam(peerName));
}

std::string Request::requireString(std::string_view name) const {
  return requireString(name, {kErrFailed, std::string(name) + " is empty"});
}

std::string Request::requireString(std::string_view name, const TError& error) const {
  std::string value = getStringParam(name);
  if (value.empty()) throw Refusal{error};
  return value;
}

std::string Request::searchText(std::string_view name) const {
  std::string text = getStringParam(name);
  if (text.size() > kMaxSearchTextBytes) {
    throw Refusal{{kErrBadParameter, std::string(name) + " is longer than " +
                                         std::to_string(kMaxSearchTextBytes) + " bytes"}};
  }
  return text;
}

int Request::requireInt(std::string_view name, const TError& error) const {
  const std::optional<int> value = findInt(name);
  if (!value) throw Refusal{error};
  return *value;
}

Answer::Answer(const TError& result) : text_(errorToJson(result)) {}

}  // namespace lvrx
