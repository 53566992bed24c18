/*
 * Builds the request texts for leaving a group, removing members from it and disbanding it, with a
 * separate builder for each kind of group. Every builder puts together a small JSON body, where
 * one is needed, and hands it with the group to the request function of that kind. C-group
 * requests pass the key "from", while D-group and N-group requests pass a code that tells the
 * operations apart. Nothing is sent or checked here.
 */
#include "chat/codec/groupforms.h"
#include "chat/codec/groupmembershipbodies.h"
#include "chat/model/member.h"

namespace lvrx {
namespace {

// `body` with the "members" of a typed removal, which an empty list leaves out.
Json::Value withMembers(Json::Value body, const MemberList& members) {
  // jsoncpp turns the null member into an array on the first append, so a loop that never runs
  // never creates the key. The pointers are dereferenced unchecked, so the list must hold no null.
  for (const MemberPtr& member : members) {
    body["members"].append(
        jsonObject({{"quarid", member->memberQuarid}, {"nickName", member->memberName}}));
  }
  return body;
}

}  // namespace

std::string makeQuitGroupRequest(const GroupRef& group, const std::string& ownName) {
  return cGroupRequest("from", group, jsonObject({{"name", ownName}}));
}

std::string makeQuitGroupDGroupRequest(const GroupRef& group) {
  return dGroupRequest("A004", group);
}

std::string makeQuitGroupNGroupRequest(const GroupRef& group, const std::string& ownName) {
  return nGroupRequest("B10A", group, jsonObject({{"nickName", ownName}}));
}

std::string makeRemoveGroupMembersRequest(const GroupRef& group, const MemberList& members,
                                          const std::string& ownName) {
  Json::Value body = jsonObject({{"adminName", ownName}});
  // The entries differ from those of withMembers(): the name goes under "name", and the public key
  // is sent too.
  for (const MemberPtr& member : members) {
    body["members"].append(jsonObject({{"quarid", member->memberQuarid},
                                       {"name", member->memberName},
                                       {"pubKey", member->pubKey}}));
  }
  return cGroupRequest("from", group, std::move(body));
}

std::string makeRemoveGroupMembersDGroupRequest(const GroupRef& group, const MemberList& members) {
  // The body starts as null and becomes an object with the first member; an empty list passes null
  // on.
  return dGroupRequest("A005", group, withMembers({}, members));
}

std::string makeRemoveGroupMembersNGroupRequest(const GroupRef& group, const MemberList& members,
                                                const std::string& ownName) {
  return nGroupRequest("B105", group, withMembers(jsonObject({{"nickName", ownName}}), members));
}

std::string makeDisbandGroupRequest(const GroupRef& group, const std::string& ownName) {
  return cGroupRequest("from", group, jsonObject({{"name", ownName}}));
}

std::string makeDisbandGroupDGroupRequest(const GroupRef& group) {
  return dGroupRequest("A006", group);
}

std::string makeDisbandGroupNGroupRequest(const GroupRef& group, const std::string& ownName) {
  return nGroupRequest("B106", group, jsonObject({{"nickName", ownName}}));
}

}  // namespace lvrx
