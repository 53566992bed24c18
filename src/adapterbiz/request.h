#pragma once

#include <json/json.h>

#include <string>
#include <string_view>
#include <vector>

#include "adapterbiz/eventposter.h"
#include "adapterbiz/params.h"
#include "common/json.h"
#include "common/terror.h"

namespace lvrx {

// What a command's function is given: its parameters, and the way to answer later by an event.
class Request : public Params {
 public:
  // Ends a command early; the frame answers `error`.
  struct Refusal {
    TError error;
  };

  // `text` must outlive the request.
  Request(Params params, const std::string& text, IEventSink* sink);

  // The parameters as JavaScript sent them, for the readers of whole records.
  const std::string& text() const { return text_; }

  EventPoster events() const;

  // The members that most commands share.
  std::string quarid() const { return getStringParam("quarid"); }
  // An own address, as it names the account: trimmed and in lower case. Others' addresses are
  // taken as given.
  std::string account(std::string_view name = "quarid") const;
  // As account(), for an array of own addresses.
  std::vector<std::string> accounts(std::string_view name = "quarids") const;
  std::string sessionId() const { return getStringParam("sessionId"); }
  std::string msgId() const { return getStringParam("msgId"); }

  // The session id of the own address in one member with the peer in another; "" when either is
  // missing.
  std::string sessionIdOf(std::string_view ownName, std::string_view peerName) const;

  // A text that is not empty; otherwise the command ends with -1 "NAME is empty", or with `error`.
  std::string requireString(std::string_view name) const;
  std::string requireString(std::string_view name, const TError& error) const;

  // A text to search for. One longer than kMaxSearchTextBytes ends the command with code 3: the
  // index splits it into a term for each character, and a long one would block for seconds. This
  // bounds one query's work, so it is set here, where the query is taken, and not with the bounds
  // of what stored texts cost (chat/model/leadingpart.h).
  static constexpr size_t kMaxSearchTextBytes = 2048;
  std::string searchText(std::string_view name) const;

  // An integer; otherwise the command ends with `error`.
  int requireInt(std::string_view name, const TError& error) const;

 private:
  const std::string& text_;
  IEventSink* sink_;
};

// What a command's function returns: a result, a JSON value, or a text that is already built.
class Answer {
 public:
  Answer(const TError& result);
  Answer(const Json::Value& value) : text_(styledJson(value)) {}
  Answer(std::string text) : text_(std::move(text)) {}

  std::string text() && { return std::move(text_); }

 private:
  std::string text_;
};

}  // namespace lvrx
