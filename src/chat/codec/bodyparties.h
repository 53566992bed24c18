// The ways in which a request's body names who acts and towards whom. Each gives the object to
// which a builder adds its other members.
#pragma once

#include <string>

#include "common/json.h"

namespace lvrx {

inline Json::Value singleChatParties(const std::string& from, const std::string& to) {
  Json::Value body;
  body["from"] = from;
  body["to"] = to;
  return body;
}

inline Json::Value groupParties(const std::string& own, const char* groupKey,
                                const std::string& group) {
  Json::Value body;
  body["quarid"] = own;
  body[groupKey] = group;
  return body;
}

inline Json::Value cGroupParties(const std::string& own, const std::string& group) {
  return groupParties(own, "groupQuarid", group);
}

inline Json::Value dGroupParties(const std::string& own, const std::string& group) {
  return groupParties(own, "groupChat", group);
}

inline Json::Value nGroupParties(const std::string& own, const std::string& group) {
  return groupParties(own, "appQuarid", group);
}

inline Json::Value singleOrCGroupParties(const std::string& own, const std::string& peer,
                                         bool isGroup) {
  return isGroup ? cGroupParties(own, peer) : singleChatParties(own, peer);
}

// For a body that the single-chat service and the group service both read.
inline Json::Value singleAndCGroupParties(const std::string& own, const std::string& peer) {
  Json::Value body = cGroupParties(own, peer);
  body["from"] = own;
  body["to"] = peer;
  return body;
}

}  // namespace lvrx
