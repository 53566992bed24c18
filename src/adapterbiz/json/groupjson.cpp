#include "adapterbiz/json/groupjson.h"

#include "adapterbiz/json/listjson.h"
#include "adapterbiz/json/resultjson.h"
#include "adapterbiz/json/vcardjson.h"
#include "business/upload/tfilenetmanager.h"
#include "chat/db/tdbimpl.h"
#include "chat/model/leadingpart.h"
#include "chat/model/tcontact.h"
#include "chat/model/vcard.h"
#include "chat/session/tsessionmanager.h"
#include "common/ids.h"
#include "common/json.h"
#include "common/text.h"

namespace lvrx {
namespace {

// A group's note as its card's leading part holds it.
std::string noteOf(const std::string& vCard, const std::string& fallback) {
  VCard card;
  return parseVCard(leadingVCard(vCard), card) ? card.note.m_value : leadingPart(fallback);
}

// A group and a member show their names, cards, remarks and ext by their leading parts, as a
// contact does, which is all that a peer or the service can make them cost each list and info.
Json::Value commonMemberMembers(const Member& member) {
  return jsonObject({
      {"quarid", member.memberQuarid},
      {"pubkey", member.pubKey},
      {"memberName", leadingPart(member.memberName)},
      {"namePinyin", leadingPart(member.memberNamePinYin)},
      {"avatarUrl", member.avatarUrl},
      {"permissionType", member.permissionType},
      {"status", toNumber(member.status)},
      {"vCard", leadingVCard(member.cardContent)},
      {"type", toNumber(member.amIadmin)},
  });
}

}  // namespace

Json::Value commonGroupMembers(const TGroup& group) {
  return jsonObject({
      {"groupQuarid", group.groupQuarid},
      {"groupName", leadingPart(group.groupName)},
      {"creatorQuarid", group.creatorQuarid},
      {"creatorPubKey", group.creatorPubKey},
      {"creatorAvatarUrl", group.creatorAvatarUrl},
      {"sharedKey", group.sharedKey},
      {"groupNamePinyin", leadingPart(group.groupNamePinyin)},
      {"groupAgentPubKey", group.groupAgentPubKey},
      {"groupVcard", leadingVCard(group.groupCard)},
      {"groupAvatarUrl", group.groupAvatarUrl},
      {"timestamp", group.createTime},
      {"myQuarid", group.myQuarid},
      {"groupType", toNumber(group.groupType)},
  });
}

std::string groupResultToJson(const TGroup& group, const TError& error) {
  Json::Value object = commonGroupMembers(group);
  setJsonMembers(object, {{"code", error.code},
                          {"desc", error.desc},
                          {"creatorVCard", leadingVCard(group.creatorCard)}});
  return styledJson(object);
}

std::string groupInfoToJson(const TGroupInfo& info) {
  Json::Value object;
  if (info.group) {
    object = commonGroupMembers(*info.group);
    setJsonMembers(object, {{"remark", leadingPart(info.group->remarkName)},
                            {"stickMsgId", info.group->stickMsgId}});
  }
  // Members' cards are what they published, so the three lists share one list answer's room.
  ListBudget budget;
  for (const auto& [key, members] : {std::pair{"groupMembers", &info.groupMembers},
                                     {"groupInvitingMembers", &info.groupInvitingMembers},
                                     {"groupApplyingMembers", &info.groupApplyingMembers}}) {
    Json::Value list;
    for (const MemberPtr& member : *members) {
      if (!appendWithin(list, memberToJsonValue(*member), budget)) break;
    }
    if (!list.isNull()) object[key] = std::move(list);
  }
  markIfCut(object, budget);
  object["code"] = kOk;
  return styledJson(object);
}

Json::Value groupInfoEventToJson(const std::string& sessionId, const TGroupInfo& info,
                                 const TError& error, MemberStatus status, int mentionCount) {
  Json::Value object;
  if (info.group) {
    const TGroup& group = *info.group;
    object = commonGroupMembers(group);
    setJsonMembers(object, {{"myQuarid", sessionOwner(sessionId)},
                            {"interactType", group.interactType},
                            {"groupAtMsgCount", mentionCount},
                            {"remark", leadingPart(group.remarkName)},
                            {"stickMsg", group.stickMsgId},
                            {"note", noteOf(group.groupCard, "")},
                            {"groupMembers", Json::arrayValue}});
    ListBudget budget;
    for (const MemberPtr& member : info.groupMembers) {
      if (member->status != status) continue;
      if (!appendWithin(object["groupMembers"], memberToJsonValue(*member), budget)) break;
    }
    markIfCut(object, budget);
  }
  setJsonMembers(object, {{"code", error.code}, {"desc", error.desc}, {"sessionId", sessionId}});
  return object;
}

int32_t statusOfGroup(const TGroup& group, int32_t fallback) {
  const std::string sessionId = makeSessionId(group.myQuarid, group.groupQuarid);
  if (const SessionPtr session = TSessionManager::findSession(sessionId)) return session->status;
  ContactPtr contact;
  LVRXDBImpl::getInstance().getContact(group.myQuarid, group.groupQuarid, contact,
                                       /*includeGroups=*/true, /*includeDeleted=*/false);
  return contact ? contact->status : fallback;
}

Json::Value listedGroupToJsonValue(const TGroup& group, int32_t status) {
  Json::Value item = commonGroupMembers(group);
  item.removeMember("groupAgentPubKey");
  item.removeMember("groupVcard");
  const std::string& remark = group.remarkName;
  setJsonMembers(item, {{"chatType", toNumber(group.chatType)},
                        {"cuurNum", group.currNum},
                        {"status", status},
                        {"remarkName", remark.empty() ? noteOf(group.groupCard, group.groupCard)
                                                      : leadingPart(remark)}});
  if (group.groupAvatarUrl.empty()) {
    item["groupAvatarUrl"] =
        TFileNetManager::getInstance().getImageUrl(group.myQuarid, group.groupQuarid, "");
  }
  return item;
}

Json::Value memberToJsonValue(const Member& member) {
  Json::Value object = commonMemberMembers(member);
  object["ext"] = leadingPart(member.ext);
  VCard card;
  parseVCard(leadingVCard(member.cardContent), card);
  mergeVCardIntoJson(object, card);
  return object;
}

void mergeVCardIntoJson(Json::Value& object, const VCard& card) {
  for (const VCardField& field : vcardFields()) {
    const std::string key = replaceAll(field.name, "-", "_");
    if (field.single) {
      if (field.single != &VCard::uid) object[key] = (card.*field.single).m_value;
    } else if (const auto& entries = card.*field.list; !entries.empty()) {
      object[key] = entries.back().m_value;
    }
  }
}

Json::Value memberWithCardToJsonValue(const Member& member) {
  Json::Value object = commonMemberMembers(member);
  object["timestamp"] = member.timestamp;
  vcardTextToJson(leadingVCard(member.cardContent), object["vcard"]);
  return object;
}

}  // namespace lvrx
