#include "chat/codec/groupinfobodies.h"

#include "chat/codec/groupforms.h"
#include "common/json.h"

namespace lvrx {
namespace {

std::string cGroupQuery(const GroupRef& group, JsonMembers members) {
  Json::Value query = jsonObject(members);
  query["groupQuarid"] = group.address;
  return makeQueryRequest(std::move(query));
}

Json::Value memberCard(IRequestHost& host, const GroupRef& group, const char* key,
                       const std::string& card) {
  return jsonObject({{key, card}, {"memberExtData", memberExtData(host, group.own, card)}});
}

std::string cardExtData(IRequestHost& host, const GroupRef& group, const GroupCardChange& change) {
  return makeGroupCardExtData(host, group.address, change.groupName, change.adminName);
}

Json::Value adminRole(const std::string& member, bool grant) {
  return jsonObject({{"memberQuarid", member}, {"status", grant ? 1 : 0}});
}

Json::Value blacklist(const std::vector<std::string>& addresses) {
  return jsonObject({{"blackQuarid", addresses.empty() ? Json::Value() : toJsonArray(addresses)}});
}

Json::Value configMembers(const std::string& config) {
  Json::Value members;
  return parseJsonObject(config, members).isSuccess() ? members : Json::Value();
}

}  // namespace

std::string makeGetGroupInfoRequest(const GroupRef& group, int status) {
  return cGroupQuery(group, {{"from", group.own}, {"status", status}});
}

std::string makeGetGroupInfoDGroupRequest(const GroupRef& group) {
  return dGroupRequest("A007", group);
}

std::string makeGetGroupInfoNGroupRequest(const GroupRef& group) {
  return nGroupRequest("B12A", group);
}

std::string makeQueryGroupMembersRequest(const GroupRef& group, int64_t updateTime) {
  return cGroupQuery(group, {{"quarid", group.own}, {"updateTime", updateTime}});
}

std::string makeQueryGroupMembersDGroupRequest(const GroupRef& group) {
  return dGroupRequest("A008", group);
}

std::string makeQueryGroupMembersNGroupRequest(const GroupRef& group, int64_t updateTime) {
  return nGroupRequest("B126", group, jsonObject({{"updateTime", updateTime}}));
}

std::string makeUpdateMemberCardRequest(IRequestHost& host, const GroupRef& group,
                                        const std::string& card) {
  return cGroupRequest("quarid", group, memberCard(host, group, "vCard", card));
}

std::string makeUpdateMemberCardDGroupRequest(IRequestHost& host, const GroupRef& group,
                                              const std::string& card) {
  return dGroupRequest("A00A", group, memberCard(host, group, "nickName", card));
}

std::string makeUpdateMemberCardNGroupRequest(IRequestHost& host, const GroupRef& group,
                                              const std::string& card) {
  return nGroupRequest("B10B", group, memberCard(host, group, "nickName", card));
}

std::string makeUpdateGroupCardRequest(IRequestHost& host, const GroupRef& group,
                                       const GroupCardChange& change) {
  Json::Value body = jsonObject({{"name", change.adminName},
                                 {"adminName", change.adminName},
                                 {"vCard", change.card},
                                 {"extData", cardExtData(host, group, change)}});
  if (!change.groupName.empty()) body["groupName"] = change.groupName;
  return cGroupRequest("from", group, std::move(body));
}

std::string makeUpdateGroupCardDGroupRequest(IRequestHost& host, const GroupRef& group,
                                             const GroupCardChange& change) {
  return dGroupRequest(
      "A009", group,
      jsonObject({{"groupChatName", change.groupName},
                  {"groupRemark", change.card},
                  {"nickName", change.adminName},
                  {"extData", groupExtData(host, group.address, change.groupName)}}));
}

std::string makeUpdateGroupCardNGroupRequest(IRequestHost& host, const GroupRef& group,
                                             const GroupCardChange& change) {
  return nGroupRequest("B10C", group,
                       jsonObject({{"appName", change.groupName},
                                   {"appRemark", change.card},
                                   {"nickName", change.adminName},
                                   {"extData", cardExtData(host, group, change)}}));
}

std::string makeModifyAdminRequest(const GroupRef& group, const std::string& member, bool grant) {
  return cGroupRequest("quarid", group, adminRole(member, grant));
}

std::string makeModifyAdminNGroupRequest(const GroupRef& group, const std::string& member,
                                         bool grant) {
  Json::Value body = adminRole(member, grant);
  setJsonMembers(body, {{"nickName", ""}, {"memberName", ""}});
  return nGroupRequest("B124", group, std::move(body));
}

std::string makeNGroupB114Request(const GroupRef& group) { return nGroupRequest("B114", group); }

std::string makeMemberBlacklistRequest(const GroupRef& group,
                                       const std::vector<std::string>& addresses) {
  return cGroupRequest("quarid", group, blacklist(addresses));
}

std::string makeMemberBlacklistNGroupRequest(const GroupRef& group,
                                             const std::vector<std::string>& addresses, bool into) {
  return nGroupRequest(into ? "B117" : "B118", group, blacklist(addresses));
}

std::string makeGetMemberBlacklistRequest(const GroupRef& group) { return cGroupQuery(group, {}); }

std::string makeGetMemberBlacklistNGroupRequest(const GroupRef& group) {
  return nGroupRequest("B119", group);
}

std::string makeNGroupB127Request(const GroupRef& group, const std::string& config) {
  return nGroupRequest("B127", group, configMembers(config));
}

std::string makeNGroupB128Request(const GroupRef& group, const std::string& config) {
  return nGroupRequest("B128", group, configMembers(config));
}

std::string makeNGroupB129Request(const GroupRef& group) { return nGroupRequest("B129", group); }

std::string makeSearchGroupMessagesRequest(const GroupRef& group,
                                           const GroupMessageSearch& search) {
  return cGroupQuery(group, {{"keyword", search.keyword},
                             {"requestTime", search.requestTime},
                             {"pageNum", search.pageNum},
                             {"pageSize", search.pageSize}});
}

std::string makeQueryGroupMessagesRequest(const GroupRef& group, const std::string& msgIds) {
  return cGroupQuery(group, {{"quarid", group.own}, {"msgIds", msgIds}});
}

}  // namespace lvrx
