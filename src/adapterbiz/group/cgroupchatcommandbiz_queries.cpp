// Reading groups, their members and their messages.
#include <algorithm>
#include <utility>
#include <vector>

#include "adapterbiz/engine.h"
#include "adapterbiz/group/backgroundquery.h"
#include "adapterbiz/group/cgroupchatcommandbiz.h"
#include "adapterbiz/json/chatjson.h"
#include "adapterbiz/json/groupjson.h"
#include "adapterbiz/json/listjson.h"
#include "adapterbiz/json/resultjson.h"
#include "chat/api/icontactmanager.h"
#include "chat/api/igroupmanager.h"
#include "chat/model/tcard.h"
#include "chat/session/tsessionmanager.h"

namespace lvrx {
namespace {

constexpr int kDefaultPageNumAndSize = 20;

// "code" and "desc" are those of the last address; without any the answer is null. A group's
// record holds its card, so the list is cut like a page.
Answer getGroupListFromLocal(const Request& request) {
  Json::Value head;
  // Groups are gathered first, because the answer takes its head when it is made and the head is
  // final only after the last address.
  std::vector<std::pair<GroupPtr, int32_t>> listed;
  for (const std::string& own : request.accounts()) {
    if (own.empty()) continue;
    GroupList groups;
    const TError result = groupManager().getGroupListFromLocal(own, groups);
    setJsonMembers(head, {{"code", result.code}, {"desc", result.desc}});
    for (GroupPtr& group : groups) {
      // The status is worked out before the group is moved into the list, and is kept beside it so
      // that the JSON need not work it out again. Deleted groups are left out.
      const int32_t status = statusOfGroup(*group, kStatusConfirmed);
      if (!hasStatus(status, kStatusDeleted)) listed.emplace_back(std::move(group), status);
    }
  }
  StyledListAnswer answer(std::move(head), "groupList");
  for (const auto& [group, status] : listed) {
    // Once an entry is not taken, the list ends there and later groups are left out, though they
    // were read.
    if (!answer.add(listedGroupToJsonValue(*group, status))) break;
  }
  return std::move(answer).finish();
}

// `info` must stay a reference. The callers fill it in the same expression that passes it here,
// and the order in which arguments are evaluated is not fixed; a copy could be made before the
// fill.
Answer infoOrError(const TError& result, const TGroupInfo& info) {
  return result.isSuccess() ? groupInfoToJson(info) : errorToJson(result);
}

Answer getGroupInfoFromLocal(const Request& request) {
  TGroupInfo info;
  const std::string sessionId = request.sessionIdOf("quarid", "groupId");
  return infoOrError(groupManager().getGroupInfoFromLocal(sessionId, info), info);
}

// Shared by the direct command and the one that answers by event, so both read the same keys with
// the same defaults: a normal group type NGroup, and "stick" on.
GroupInfoQuery infoQuery(const Request& request) {
  return {.sessionId = request.sessionIdOf("quarid", "groupId"),
          .chatType = ChatType{request.getIntParam("chatType", toNumber(ChatType::NGroup))},
          .status = GroupRefresh{request.getIntParam("status")},
          .stick = request.getBoolParam("stick", true)};
}

// Despite the name, "status" decides whether members are fetched.
Answer getGroupInfoFromServerWithoutMember(const Request& request) {
  TGroupInfo info;
  return infoOrError(groupManager().getGroupInfoFromServer(infoQuery(request), info), info);
}

// Runs on the thread that answerByEvent starts, so it gets all it needs in `query` and does not
// touch the request.
Json::Value groupInfoQueryTask(const GroupInfoQuery& query) {
  TGroupInfo info;
  const TError result = groupManager().getGroupInfoFromServer(query, info);
  // Looked up after the fetch, so the count is the one at the time of the event. An address pair
  // without a session gives 0.
  const SessionPtr session = TSessionManager::findSession(query.sessionId);
  return groupInfoEventToJson(query.sessionId, info, result, MemberStatus::Active,
                              session ? session->groupAtMsgCount : 0);
}

Answer startGroupInfoQuery(const Request& request) {
  // The request is read here, on the calling thread, and bind_front keeps its own copy of the
  // query for the other thread. The caller gets a success at once; a failed fetch shows only in
  // the event's code.
  return answerByEvent(request, "onGetGroupInfoFromServer",
                       std::bind_front(groupInfoQueryTask, infoQuery(request)));
}

Answer memberList(const Request& request, const char* key,
                  TError (IGroupManager::*read)(const std::string&, MemberList&)) {
  MemberList members;
  const TError result =
      (groupManager().*read)(request.sessionIdOf("quarid", "groupQuarid"), members);
  // The result becomes the head of the answer, so its code is there even when no member was read.
  StyledListAnswer answer(errorToJsonValue(result), key);
  for (const MemberPtr& member : members) {
    if (!answer.add(memberWithCardToJsonValue(*member))) break;
  }
  return std::move(answer).finish();
}

Answer getAdminListFromLocal(const Request& request) {
  return memberList(request, "admins", &IGroupManager::getAdminListFromLocal);
}

Answer getGroupInvitingMembers(const Request& request) {
  return memberList(request, "members", &IGroupManager::getGroupInvitingMembersFromLocal);
}

Answer getGroupInvitingMemberCount(const Request& request) {
  int count = 0;
  const TError result = groupManager().getGroupInvitingMemberCountFromLocal(
      request.sessionIdOf("quarid", "groupQuarid"), count);
  return errorToJsonValue(result, {{"count", count}});
}

Answer getGroupMemberInfoFromLocal(const Request& request) {
  MemberPtr member;
  // Two addresses are in play: "myQuarid" forms the session with the group, and the request's own
  // quarid names the member looked up.
  const TError result = groupManager().getGroupMemberInfoFromLocal(
      request.sessionIdOf("myQuarid", "groupId"), request.quarid(), member);
  // "data" is an empty string, not an object, when no member was found.
  return errorToJsonValue(result, {{"data", member ? memberWithCardToJsonValue(*member) : ""}});
}

TError findOwnMember(const std::string& sessionId, const std::string& own, MemberPtr& member) {
  IGroupManager& groups = groupManager();
  // The local record is tried first, so the gateway is asked only when it is missing.
  if (groups.getGroupMemberInfoFromLocal(sessionId, own, member).isSuccess()) return {};
  TGroupInfo info;
  const TError fetched = groups.getGroupInfoFromServer({.sessionId = sessionId}, info);
  // The fetched info itself is not used. The second local read relies on the fetch having stored
  // the members, and its result is returned; a failed fetch gives its own error.
  return fetched.isSuccess() ? groups.getGroupMemberInfoFromLocal(sessionId, own, member) : fetched;
}

// The own card whose text the group shows.
Answer getMyGroupCardId(const Request& request) {
  MemberPtr own;
  CardList cards;
  TError result = findOwnMember(request.sessionIdOf("quarid", "groupId"), request.account(), own);
  // Cards are read only after the own member was found. The comparison below relies on this: with
  // no cards it does not run, so `own` is not dereferenced while null.
  if (result.isSuccess()) result = contactManager().getMyLocalCards(request.account(), cards);
  // Cards are matched by their text, as the member record is compared by content and not by id. Of
  // two cards with the same text the first is given.
  const auto shown = std::ranges::find_if(
      cards, [&](const CardPtr& card) { return card->content == own->cardContent; });
  // The id is always in the answer; kNoCardId stands for a failure as well as for no match.
  return errorToJsonValue(result,
                          {{"cardId", shown == cards.end() ? kNoCardId : (*shown)->cardId}});
}

Answer searchGroupMessages(const Request& request) {
  const GroupMessageSearch search{
      .keyword = request.searchText("query"),
      .requestTime = request.getInt64Param("requestTime"),
      .pageNum = request.getIntParam("pageNum", kDefaultPageNumAndSize),
      .pageSize = request.getIntParam("pageSize", kDefaultPageNumAndSize),
  };
  GroupMessageSearchResult found;
  const TError result =
      groupManager().searchMessages(request.sessionIdOf("sender", "groupId"), search, found);
  // The page figures are those the search reports back, which need not equal the ones asked for.
  Json::Value page = jsonObject(
      {{"pageNum", found.pageNum}, {"pageSize", found.pageSize}, {"total", found.total}});
  // "list" is made by the first message, so a page without messages has no such key.
  for (const MessagePtr& message : found.messages) appendMessageJson(page, "list", *message);
  return errorToJsonValue(result, {{"result", page}});
}

}  // namespace

// Rows without a ParamCheck take the default. getGroupListFromServer is tied to answerNothing, so
// it fetches no groups.
CommandTable CGroupChatCommandBiz::queryCommands() {
  return {
      {Command::getGroupListFromLocal, getGroupListFromLocal, ParamCheck::ParseOnly},
      {Command::getGroupListFromServer, answerNothing, ParamCheck::NotEmpty},
      {Command::getGroupInfoFromLocal, getGroupInfoFromLocal},
      {Command::getGroupInfoFromServer, startGroupInfoQuery},
      {Command::getGroupInfoFromServerWithoutMember, getGroupInfoFromServerWithoutMember},
      {Command::getAdminListFromLocal, getAdminListFromLocal},
      {Command::getGroupInvitingMembers, getGroupInvitingMembers},
      {Command::getGroupInvitingMemberCount, getGroupInvitingMemberCount},
      {Command::getGroupMemberInfoFromLocal, getGroupMemberInfoFromLocal},
      {Command::getMyGroupCardId, getMyGroupCardId},
      {Command::searchGroupMessages, searchGroupMessages},
  };
}

}  // namespace lvrx
