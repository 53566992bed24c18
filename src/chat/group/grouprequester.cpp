/*
 * Sends group requests through the client and applies a reply only where the state of the group
 * allows it. Both forms of `send` refuse an incomplete group, wrap the making of header and body
 * in `prepare`, and pass that to `dispatch`. `dispatch` notes the current tenure, has the client
 * find the target, and only then runs `prepare` and sends. The reply goes through `finish`, which
 * decides whether `apply` runs and gives the outcome to `done`.
 */
#include "chat/group/grouprequester.h"

#include "chat/codec/requestheader.h"
#include "chat/session/grouptenure.h"
#include "common/json.h"
#include "common/jsonobject.h"
#include "tlog/log.h"

namespace lvrx {
namespace {

// Without a C-group body it answers before the kind is looked up. A D-group whose request has no
// D-group body becomes CGroup; an N-group stays NGroup.
GroupKind formOf(IClient& client, const GroupRef& group, const GroupRequest& request) {
  if (!request.cGroup) return GroupKind::NGroup;
  const GroupKind kind = groupKindOf(client, group.own, group.address);
  return kind == GroupKind::DGroup && !request.dGroup ? GroupKind::CGroup : kind;
}

}  // namespace

TError wrongParams(const GroupRef& group) {
  LOG_INFO << "chat/tgroupmanager myQuarid " << group.own << " or groupQuarid " << group.address
           << " is invalid";
  return {kErrBadParameter, " params are wrong"};
}

TError noOwnMember() {
  const TError error(kErrNoOwnMember, "failed to get my group member info from db");
  LOG_ERROR << error.desc;
  return error;
}

AddressedRequest serviceQuery(const GroupRef& group, GroupKind kind, GroupRequest::Body body) {
  const char* service = kind == GroupKind::DGroup ? "A000" : "B000";
  return {.receiver = groupServiceAddress(group.address),
          .extraData = styledJson(jsonObject({{"type", service}})),
          .body = std::move(body)};
}

// Passes the result on unchanged, so a failure reaches the caller although `change` was skipped.
ReplyHandler onSuccess(std::function<void()> change) {
  return [change = std::move(change)](const TError& result, const Json::Value&) {
    if (result.isSuccess()) change();
    return result;
  };
}

TError GroupRequester::send(const GroupRef& group, GroupRequest request, Completion done,
                            ReplyHandler apply) {
  if (!group.isComplete()) return wrongParams(group);
  // Read now, because the next statement moves `request` into the lambda.
  const bool forgetsGroup = request.forgetsGroup;
  auto prepare = [this, group, request = std::move(request)](const std::string& target,
                                                             QZLVRXHeader& header) {
    const GroupKind form = formOf(client_, group, request);
    if (form == GroupKind::CGroup) {
      header = makeRequestHeader(request.command, group.own, "", target);
      return request.cGroup();
    }
    // `request.command` plays no part here: the D-group and N-group forms share one command and
    // differ in their bodies.
    header = makePeerRequestHeader(CMD_DGROUP_OPERATION, group.own, group.address, "", target);
    return form == GroupKind::DGroup ? request.dGroup() : request.nGroup();
  };
  return dispatch(group, forgetsGroup, group.address, std::move(prepare), std::move(done),
                  std::move(apply));
}

TError GroupRequester::send(const GroupRef& group, AddressedRequest request, Completion done,
                            ReplyHandler apply) {
  if (!group.isComplete()) return wrongParams(group);
  // Copies `request` and does not move it, since `request.receiver` is still needed for `dispatch`
  // below.
  auto prepare = [group, request](const std::string& target, QZLVRXHeader& header) {
    header = makePeerRequestHeader(request.command, group.own, request.receiver, request.packetId,
                                   target);
    header.extraData = request.extraData;
    return request.body();
  };
  return dispatch(group, false, request.receiver, std::move(prepare), std::move(done),
                  std::move(apply));
}

TError GroupRequester::dispatch(const GroupRef& group, bool forgetsGroup, const std::string& via,
                                Prepare prepare, Completion done, ReplyHandler apply) {
  GroupTenure& tenure = GroupTenure::instance();
  // Taken before anything is sent, so that a departure at any later moment counts, even while the
  // target is being looked up.
  const GroupTenure::Mark sent = tenure.mark();
  auto finish = [this, &tenure, group, forgetsGroup, sent, done, apply = std::move(apply)](
                    const TError& result, const Json::Value& reply) {
    const std::string sessionId = group.sessionId();
    // Stays the answer unless one of the branches below runs `apply`.
    TError outcome = groupLeftMeanwhile();
    if (forgetsGroup) {
      outcome = apply(result, reply);
    } else if (tenure.heldSince(sessionId, sent)) {
      outcome = apply(result, reply);
      // The check before `apply` cannot cover a departure during it, so the same mark is tested
      // again. The outcome stays what `apply` returned.
      if (!tenure.heldSince(sessionId, sent)) takeBack_(group);
    } else {
      LOG_INFO << "the reply about " << group.address << " came after the group was left";
    }
    if (done) done(outcome);
    return outcome;
  };
  return client_.runWithTargetAddress(
      via, done, [this, done, finish, prepare = std::move(prepare)](const std::string& target) {
        QZLVRXHeader header;
        const std::string body = prepare(target, header);
        return client_.DoSendMessage(header, body, client_.getDefaultTimeout(), done, finish);
      });
}

}  // namespace lvrx
