#include "adapterbiz/json/chatjson.h"

#include <algorithm>

#include "adapterbiz/json/resultjson.h"
#include "adapterbiz/json/vcardjson.h"
#include "chat/model/leadingpart.h"
#include "chat/model/tgroup.h"
#include "chat/model/tmessage.h"
#include "chat/model/tsession.h"
#include "chat/model/vcard.h"
#include "common/json.h"

namespace lvrx {
namespace {

constexpr int kNoGroup = -1;

bool isOwnAddressAdmin(const TGroup& group) {
  return std::ranges::find(group.admins, group.myQuarid) != group.admins.end();
}

}  // namespace

MessageMembers messageMembers(const TMessage& message) { return messageMembersOf(message); }

Json::Value commonMessageMembers(const TMessage& message) {
  return toJsonObject(messageMembers(message));
}

Json::Value messageToJsonValue(const TMessage& message) {
  Json::Value object = commonMessageMembers(message);
  if (VCard card; message.bodyType == BodyType::VCard && parseVCard(message.content, card)) {
    object["vcard"] = vcardToJsonValue(card);
  }
  return object;
}

void appendMessageJson(Json::Value& object, const char* key, const TMessage& message) {
  object[key].append(messageToJsonValue(message));
}

Json::Value wholeMessageToJsonValue(const TMessage& message) {
  Json::Value object = messageToJsonValue(message);
  setJsonMembers(object, {{"seqId", message.seqId}, {"isOffline", message.isOffline}});
  return object;
}

std::string messageToJson(const TMessage& message) {
  return styledJson(wholeMessageToJsonValue(message));
}

Json::Value sessionToJsonValue(const TSession& session) {
  const GroupPtr& group = session.groupInfo;
  return jsonObject({
      {"sessionId", session.sessionId},
      {"myQurid", session.myQuarid},
      {"talkerQurid", session.talkerQuarid},
      {"chatType", toNumber(session.chatType)},
      {"title", leadingPart(session.title)},
      {"titlePinyin", leadingPart(session.titlePinyin)},
      {"avatar", session.avatar},
      {"lastMsgId", session.lastMsgId},
      {"lastMsgTime", session.lastMsgTime},
      {"unreadCount", session.unreadCount},
      {"msgTableName", session.msgTableName},
      {"status", session.status},
      {"ext", session.ext},
      {"draft", session.draft},
      {"stickMsgId", session.stickMsgId},
      {"topicParticipantCount", static_cast<int>(session.topicParticipants.size())},
      {"groupCurrNum", group ? group->currNum : kNoGroup},
      {"groupType", group ? toNumber(group->groupType) : kNoGroup},
      {"interactType", group ? group->interactType : 0},
      {"groupAtMsgCount", session.groupAtMsgCount},
      {"isEmail", session.isEmail()},
      {"isAdmin", group && isOwnAddressAdmin(*group)},
      {"contact_type", toNumber(session.contactType)},
  });
}

void appendSessionJson(Json::Value& object, const char* key, const TSession& session) {
  object[key].append(sessionToJsonValue(session));
}

std::string sessionToJson(const TSession& session, const TError& error) {
  Json::Value object = sessionToJsonValue(session);
  setJsonMembers(object, {{"code", error.code}, {"desc", error.desc}});
  return styledJson(object);
}

}  // namespace lvrx
