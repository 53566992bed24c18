#include "chat/codec/commalist.h"
#include "chat/codec/gatewayrequest.h"
#include "chat/codec/groupinfobodies.h"
#include "chat/codec/messagebodies.h"
#include "chat/codec/receivedmessage.h"
#include "chat/group/tgroupmanager.h"
#include "chat/session/sessionchanges.h"
#include "chat/session/tsessionmanager.h"
#include "tlog/log.h"

namespace lvrx {
namespace {

constexpr std::chrono::milliseconds kSearchTimeout{4000};

}  // namespace

TError TGroupManagerImpl::searchMessages(const std::string& sessionId,
                                         const GroupMessageSearch& search,
                                         GroupMessageSearchResult& result) {
  const GroupRef group = GroupRef::ofSession(sessionId);
  if (!group.isComplete()) return wrongParams(group);
  Json::Value reply;
  const TError answered = askGateway(client_,
                                     {.command = CMD_G_SEARCH_MESSAGE,
                                      .sender = group.own,
                                      .via = group.address,
                                      .body = makeSearchGroupMessagesRequest(group, search),
                                      .options = {.timeout = kSearchTimeout}},
                                     reply);
  if (!answered.isSuccess()) return answered;

  const Json::Value& data = member(reply, "data");
  result.pageNum = readInt(data, "pageNum");
  result.pageSize = readInt(data, "pageSize");
  result.total = readInt(data, "total");
  if (!member(data, "list").isArray()) return {};

  const std::vector<std::string> msgIds = stringsOf(member(data, "list"));
  result.msgIds.insert(result.msgIds.end(), msgIds.begin(), msgIds.end());
  result.messages.clear();
  if (const std::string joined = joinWithComma(msgIds); !joined.empty()) {
    getMsgDetailByMsgId(sessionId, joined, result.messages, /*mentions=*/false, {});
  }
  return {};
}

TError TGroupManagerImpl::getMsgDetailByMsgId(const std::string& sessionId,
                                              const std::string& msgIds, MessageList& messages,
                                              bool mentions, CompletionWith<MessageList> done) {
  const GroupRef group = GroupRef::ofSession(sessionId);
  GroupRequest request{
      .command = mentions ? CMD_G_QUERY_AT_MSG : CMD_G_QUERY_GROUP_MSGS,
      .cGroup = [=] { return makeQueryGroupMessagesRequest(group, msgIds); },
      .nGroup =
          [=] {
            return makeQueryMessagesNGroupRequest(group.own, group.address, {msgIds}, mentions);
          },
  };
  auto read = [=, this](MessageList& found, const TError& result, const Json::Value& reply) {
    if (!result.isSuccess()) return result;
    if (!member(reply, "data").isArray()) {
      LOG_ERROR << " queryGroupMsgs return no data";
      return TError(kErrFailed, "no group msgs");
    }
    const ChatType chatType = chatTypeOf(group);
    for (const Json::Value& item : readArray(reply, "data")) {
      MessagePtr message;
      if (parseMessage(client_, group.own, group.address, item, message, chatType).isSuccess()) {
        found.push_back(std::move(message));
      }
    }
    return result;
  };
  return requester_.ask(group, std::move(request), messages, std::move(done), std::move(read));
}

TError TGroupManagerImpl::stickTopMsg(const std::string& sessionId, const std::string& msgId,
                                      bool pin, Completion done) {
  const GroupRef group = GroupRef::ofSession(sessionId);
  const int status = pin ? 1 : 0;
  GroupRequest request{
      .command = CMD_G_ANCHOR_TOP_MSG,
      .cGroup =
          [=] { return makeAnchorTopMessageRequest(group.own, group.address, status, msgId); },
      .nGroup =
          [=] {
            return makeAnchorTopMessageNGroupRequest(group.own, group.address, status, msgId, "");
          },
  };
  const auto store = [=] {
    if (const SessionPtr session = TSessionManager::findSession(sessionId)) {
      setPin(*session, pin ? msgId : "");
    }
  };
  return requester_.send(group, std::move(request), std::move(done), onSuccess(store));
}

}  // namespace lvrx
