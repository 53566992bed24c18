#include <gtest/gtest.h>

#include "chat/api/iclient.h"
#include "chat/codec/contactbodies.h"
#include "chat/codec/messagebodies.h"
#include "chat/codec/sendbodies.h"
#include "chat/codec/sessionbodies.h"
#include "chat/model/tcontact.h"
#include "chat/model/tmessage.h"
#include "common/json.h"
#include "common/text.h"

namespace lvrx {
namespace {

// A built text and its JSON without "ts", written with ' for ".
using Cases = std::vector<std::pair<std::string, std::string>>;

void expectBodies(const Cases& cases) {
  for (const auto& [built, expected] : cases) {
    Json::Value body = parseJsonOrNull(built);
    const bool isTyped = hasMember(body, "body") && hasMember(body, "type");
    EXPECT_EQ(readInt64(body, "ts") > 0, isTyped) << built;
    body.removeMember("ts");
    EXPECT_EQ(writeCompactJson(body),
              writeCompactJson(parseJsonOrNull(replaceAll(expected, "'", "\""))));
  }
}

TMessage messageWith(std::string content, std::string parentMsgId = {}, std::string mentions = {}) {
  TMessage message("me", "you", ChatType::Single, std::move(content));
  message.msgId = "m";
  message.nickName = "Me";
  message.parentMsgId = std::move(parentMsgId);
  message.atQuarids = std::move(mentions);
  return message;
}

TEST(Bodies, EachKindOfGroupGetsItsOwnFormOfASend) {
  const TMessage plain = messageWith(R"({"size":"big"})");
  const TMessage reply = messageWith(R"({"size":5000000000})", "p", "b,a,b");
  expectBodies({
      {makeSendGroupMessageRequest(reply, "X"),
       "{'body':{'from':'me','to':'you','quarid':'me','groupQuarid':'you','message':'X','type':0,"
       "'msgId':'m','parentMsgId':'p','receivers':['a','b'],'attachmentSize':5000000000}}"},
      {makeSendNGroupMessageRequest(plain, "X"),
       "{'type':'B001','body':{'quarid':'me','appQuarid':'you','message':'X','type':0,'msgId':'m',"
       "'parentMsgId':'','meta':{'at':'','topic':'','extraData':''}}}"},
      {makeSendNGroupMessageRequest(reply, "X"),
       "{'type':'B11E','body':{'quarid':'me','appQuarid':'you','message':'X','type':0,'msgId':'m',"
       "'parentMsgId':'p','receivers':['a','b'],'attachmentSize':5000000000}}"},
      {makeSendDGroupMessageRequest(messageWith("", "", "a"), "X", "Team"),
       "{'type':'A00B','body':{'quarid':'me','groupChat':'you','msg':'X','type':0,'msgId':'m',"
       "'parentMsgId':'','fromNickName':'Me','fromGroupName':'Team','f':['a']}}"},
  });
  EXPECT_EQ(groupSendCommand(messageWith("", "p")).command, 270);
  EXPECT_EQ(groupSendCommand(messageWith("", "", "a")).command, 282);
}

TEST(Bodies, OnlyTheReceiversCopyOfACallRings) {
  TMessage call = messageWith(R"({"content":{"linkState":"ring"}})");
  call.bodyType = BodyType::Call;
  const auto push = [&](StoreType copy) {
    const std::string text = makeSendSingleMessageRequest(IClient::getInstance(), call, copy, {});
    return writeCompactJson(member(parseJsonOrNull(text), "push"));
  };
  EXPECT_EQ(push(StoreType::ReceiversCopy), R"({"cmd":"ring","type":"1"})");
  EXPECT_EQ(push(StoreType::SendersCopy), "null");
}

TEST(Bodies, TheIrregularRequestsKeepTheirShapes) {
  const MessageList messages{std::make_shared<TMessage>(messageWith("")), nullptr};
  expectBodies({
      {makeSyncMessagesRequest({.sessionId = "me:you", .seq = 7, .pageSize = 3}),
       "{'query':{'quarid':'me','groupQuarid':'you','from':'me','to':'you','seqId':7,'pageSize':3,"
       "'signal':'before'}}"},
      {makeSyncMessagesNGroupRequest(
           {.sessionId = "me:g", .parentMsgId = "p", .older = false, .rangeText = "1_4"}),
       "{'type':'B10F','body':{'quarid':'me','appQuarid':'g','seqId':0,'pageSize':0,"
       "'parentMsgId':'p','filterSeqIds':'1_4','signal':'after'}}"},
      {makeSyncRoamingSessionsNGroupRequest("me@x", ArchiveStatus::Any, 80),
       "{'type':'B12C','body':{'quarid':'me@x','appQuarid':'a.group@x','archiveStatus':-1,"
       "'pageSize':50}}"},
      {makeDeleteMessageNGroupRequest("me", "g", "m", "", true),
       "{'type':'B11D','body':{'quarid':'me','appQuarid':'g','msgId':'m'}}"},
      {makeDeleteMessageNGroupRequest("me", "g", "m", "", false),
       "{'type':'B004','body':{'quarid':'me','appQuarid':'g','msgIds':['m'],'parentMsgId':''}}"},
      {makeDeleteMessagesDGroupRequest("me", "g", {}),
       "{'type':'B004','body':{'quarid':'me','groupChat':'g'}}"},
      {makeRevokeMessageRequest("me", "g", "m", "", true),
       "{'body':{'from':'me','to':'g','msgId':'m','parentMsgId':''}}"},
      {makeRevokeMessageRequest("me", "g", "m", "p", true),
       "{'body':{'quarid':'me','groupQuarid':'g','msgId':'m','parentMsgId':'p'}}"},
      {makeRevokeMessageNGroupRequest("me", "g", "m", "", true),
       "{'type':'B000','body':{'quarid':'me','appQuarid':'g','msgId':'m','parentMsgId':''}}"},
      {makeQueryMessagesRequest("me", "g", {"a", "b"}, true),
       "{'query':{'from':'me','groupQuarid':'g','msgIds':'a,b'}}"},
      {makeQueryMessagesNGroupRequest("me", "g", {"a,b", "c,", ""}, false),
       "{'type':'B10D','body':{'quarid':'me','appQuarid':'g','msgIds':['a','b','c','','']}}"},
      {makeQueryReplyCountRequest("me", "you", messages, false),
       "{'query':{'from':'me','to':'you','msgIds':'m'}}"},
      {makeQueryReplyCountNGroupRequest("me", "g", {}, true),
       "{'type':'B123','body':{'quarid':'me','appQuarid':'g','msgIds':null}}"},
      {makeSetUserStatusRequest("me", "you", true),
       "{'body':{'from':'me','to':'you','groupQuarid':'you','userStatus':1}}"},
      {makeCreateContactRequest({.quarid = "you", .myQuarid = "me", .isEmail = 1, .ext = "x"}),
       "{'body':{'myQuarid':'me','myVcardId':'-1','oppositeQuarid':'you','oppositeVcard':'',"
       "'status':1,'remark':'x','isEmail':1,'contactType':1,'isEditor':false}}"},
  });
}

}  // namespace
}  // namespace lvrx
