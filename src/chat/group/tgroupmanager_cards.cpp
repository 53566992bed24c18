#include "chat/codec/groupinfobodies.h"
#include "chat/group/grouprows.h"
#include "chat/group/tgroupmanager.h"
#include "chat/model/vcard.h"
#include "chat/session/sessionchanges.h"
#include "chat/session/tsessionmanager.h"
#include "tlog/log.h"

namespace lvrx {
namespace {

TError storeOwnCard(const GroupRef& group, const std::string& text) {
  const bool isName = group.address.starts_with("c.");
  VCard card;
  ColumnTexts columns =
      memberNameColumns(!isName && parseVCard(text, card) ? card.name.m_value : text);
  if (!isName) columns["cardContent"] = text;
  if (updateMember(group, group.own, std::move(columns))) return {};
  return {kErrFailed, "failed to updateGroupMember in db"};
}

TError storeGroupCard(const GroupRef& group, const GroupCardChange& change,
                      const std::string& avatar) {
  VCard card;
  const bool isVCard = parseVCard(change.card, card);
  ColumnTexts columns = groupRemarkColumns(isVCard ? card.note.m_value : change.card);
  columns["avatar"] = isVCard ? card.photo.m_value : avatar;
  if (isVCard) columns["groupCard"] = change.card;
  if (!change.groupName.empty()) {
    columns.merge(groupNameColumns(change.groupName));
    if (const SessionPtr session = TSessionManager::findSession(group.sessionId())) {
      setParams(*session, {.title = change.groupName});
    }
  }
  if (db().updateGroup(group.own, group.address, columns)) return {};
  const TError failure(kErrFailed, "failed to updateGroupCardInfo in db");
  LOG_ERROR << failure.desc;
  return failure;
}

// Only a C-group stores on the reply; the other kinds follow up with an event.
ReplyHandler storeForCGroup(IClient& client, const GroupRef& group, std::function<TError()> store) {
  return [&client, group, store = std::move(store)](const TError& result, const Json::Value&) {
    if (!result.isSuccess()) return result;
    if (groupKindOf(client, group.own, group.address) != GroupKind::CGroup) return result;
    const TError stored = store();
    return stored.isSuccess() ? result : stored;
  };
}

}  // namespace

TError TGroupManagerImpl::updateMemberCardInfo(const std::string& sessionId,
                                               const std::string& card, Completion done) {
  const GroupRef group = GroupRef::ofSession(sessionId);
  GroupRequest request{
      .command = CMD_G_UPATE_GROUPMEMBER_CARDINFO,
      .cGroup = [=, this] { return makeUpdateMemberCardRequest(client_, group, card); },
      .dGroup = [=, this] { return makeUpdateMemberCardDGroupRequest(client_, group, card); },
      .nGroup = [=, this] { return makeUpdateMemberCardNGroupRequest(client_, group, card); },
  };
  return requester_.send(group, std::move(request), std::move(done),
                         storeForCGroup(client_, group, [=] { return storeOwnCard(group, card); }));
}

TError TGroupManagerImpl::updateGroupCardInfo(const std::string& sessionId,
                                              const std::string& adminQuarid,
                                              const std::string& card, const std::string& groupName,
                                              Completion done) {
  const GroupRef group = GroupRef::ofSession(sessionId);
  if (!group.isComplete()) return wrongParams(group);
  const GroupPtr stored = findGroup(group);
  const MemberPtr admin = findMember(group, adminQuarid);
  if (!stored || !admin || admin->amIadmin == MemberRole::Ordinary) return noOwnMember();

  const GroupCardChange change{card, groupName, admin->memberName};
  const GroupCardChange difference{card, groupName == stored->groupName ? "" : groupName,
                                   admin->memberName};
  GroupRequest request{
      .command = CMD_G_UPDATE_GROUPCARDINFO,
      .cGroup = [=, this] { return makeUpdateGroupCardRequest(client_, group, difference); },
      .dGroup = [=, this] { return makeUpdateGroupCardDGroupRequest(client_, group, change); },
      .nGroup = [=, this] { return makeUpdateGroupCardNGroupRequest(client_, group, change); },
  };
  const auto store = [=] { return storeGroupCard(group, difference, imageUrl(group)); };
  return requester_.send(group, std::move(request), std::move(done),
                         storeForCGroup(client_, group, store));
}

}  // namespace lvrx
