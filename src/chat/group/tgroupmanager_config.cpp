#include "chat/codec/groupinfobodies.h"
#include "chat/group/grouprows.h"
#include "chat/group/tgroupmanager.h"
#include "common/json.h"

namespace lvrx {
namespace {

constexpr int kReplyForbidden = 403;
constexpr int kReplyNotAcceptable = 406;

}  // namespace

TError TGroupManagerImpl::setGroupConfig(const std::string& sessionId, const std::string& config,
                                         Completion done) {
  return sendGroupConfig(sessionId, makeNGroupB127Request, config, std::move(done));
}

TError TGroupManagerImpl::updateGroupConfig(const std::string& sessionId, const std::string& config,
                                            Completion done) {
  return sendGroupConfig(sessionId, makeNGroupB128Request, config, std::move(done));
}

TError TGroupManagerImpl::sendGroupConfig(const std::string& sessionId, ConfigBody makeBody,
                                          const std::string& config, Completion done) {
  const GroupRef group = GroupRef::ofSession(sessionId);
  // These bodies name the group where all others name the own address.
  GroupRequest request{.nGroup = [=] { return makeBody({group.address, group.address}, config); }};
  return requester_.send(group, std::move(request), std::move(done),
                         onSuccess([=] { saveGroupConfig(group, config); }));
}

TError TGroupManagerImpl::getGroupConfigFromLocal(const std::string& sessionId,
                                                  std::string& config) {
  const GroupRef group = GroupRef::ofSession(sessionId);
  if (!group.isComplete()) return wrongParams(group);
  // An applicant's row has no creator yet, but it has the configuration.
  GroupPtr stored;
  db().getGroup(group.own, group.address, stored);
  if (stored) config = stored->config;
  return {kOk, config};
}

TError TGroupManagerImpl::getGroupConfigFromServer(const std::string& sessionId,
                                                   std::string& config, bool save,
                                                   CompletionWith<std::string> done) {
  const GroupRef group = GroupRef::ofSession(sessionId);
  auto read = [=, this](std::string& text, const TError& result, const Json::Value& reply) {
    if (result.isSuccess()) {
      text = styledJson(member(reply, "data"));
      if (save) saveGroupConfig(group, text);
    } else if (result.code == kReplyForbidden || result.code == kReplyNotAcceptable) {
      listeners_.notify(&IGroupListener::onGroupForbidden, group.own);
    }
    return result;
  };
  return requester_.ask(
      group, serviceQuery(group, GroupKind::NGroup, [=] { return makeNGroupB129Request(group); }),
      config, std::move(done), std::move(read));
}

}  // namespace lvrx
