// What the builders of group requests share.
#pragma once

#include <string>
#include <string_view>

#include "chat/codec/extdata.h"
#include "chat/codec/groupref.h"
#include "chat/codec/requestbody.h"
#include "common/jsonobject.h"

namespace lvrx {

// Each adds the two addresses, under the keys of its kind of group, to the members of `body`.
inline std::string dGroupRequest(std::string_view type, const GroupRef& group,
                                 Json::Value body = {}) {
  setJsonMembers(body, {{"quarid", group.own}, {"groupChat", group.address}});
  return makeTypedRequest(type, std::move(body));
}

inline std::string nGroupRequest(std::string_view type, const GroupRef& group,
                                 Json::Value body = {}) {
  setJsonMembers(body, {{"quarid", group.own}, {"appQuarid", group.address}});
  return makeTypedRequest(type, std::move(body));
}

// `ownKey` is "from" or "quarid": the commands of C-groups do not agree.
inline std::string cGroupRequest(const char* ownKey, const GroupRef& group, Json::Value body) {
  setJsonMembers(body, {{ownKey, group.own}, {"groupQuarid", group.address}});
  return makeBodyRequest(std::move(body));
}

inline std::string memberExtData(IRequestHost& host, const std::string& address,
                                 const std::string& name) {
  return makeSessionExtData(host, address, name, ContactType::Person, /*isEmail=*/false);
}

inline std::string groupExtData(IRequestHost& host, const std::string& address,
                                const std::string& groupName) {
  return makeSessionExtData(host, address, groupName, ContactType::Group, /*isEmail=*/false);
}

}  // namespace lvrx
