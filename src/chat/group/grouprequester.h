#pragma once

#include <json/forwards.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "chat/api/iclient.h"
#include "chat/codec/groupkind.h"
#include "chat/codec/groupref.h"

namespace lvrx {

inline constexpr int kErrNoOwnMember = 10013;
inline constexpr int kErrAlreadyInGroup = 10028;

// These log and give the refusals of a session id with an empty half, and of a non-member.
TError wrongParams(const GroupRef& group);
TError noOwnMember();

// One request in each of the forms that it has. Only the body that is sent gets built.
struct GroupRequest {
  using Body = std::function<std::string()>;

  LvrxCommand command;  // Of the C-group form.
  Body cGroup;          // Without it, every group takes the N-group form.
  Body dGroup;          // Without it, a D-group takes the C-group form.
  Body nGroup;
  // A leave or an end of the group, whose reply may come after its own event forgot the group.
  bool forgetsGroup = false;
};

// A request whose form and receiver the caller has chosen.
struct AddressedRequest {
  LvrxCommand command = CMD_DGROUP_OPERATION;
  std::string receiver;
  std::string packetId;  // A new GUID when empty.
  std::string extraData;
  GroupRequest::Body body;
};

// A query to the service that knows the D-groups and N-groups of the group's domain. Its extra data
// names the kind, so sending it never has to find that out by another request.
AddressedRequest serviceQuery(const GroupRef& group, GroupKind kind, GroupRequest::Body body);

// The way of the group operations to the gateway: find it, send, and apply the reply.
//
// Without `done` a call blocks and answers what `apply` returns. With it, the call answers 399 and
// `done` gets that result, or the failure to send, exactly once. `apply` sees failed replies too.
// An incomplete `group` is refused at once.
//
// A reply to a group that this device has forgotten since the request was sent (see GroupTenure)
// is not applied, and answers kErrFailed, unless the request forgets the group itself. When the
// group is forgotten while `apply` runs, `takeBack` removes what it wrote.
class GroupRequester {
 public:
  using TakeBack = std::function<void(const GroupRef& group)>;
  GroupRequester(IClient& client, TakeBack takeBack)
      : client_(client), takeBack_(std::move(takeBack)) {}

  TError send(const GroupRef& group, GroupRequest request, Completion done, ReplyHandler apply);
  TError send(const GroupRef& group, AddressedRequest request, Completion done, ReplyHandler apply);

  // For an operation with an output, which `read(output, result, reply)` fills. With `done` that is
  // one of its own, since the caller's may be gone by then.
  template <typename Request, typename Output, typename Read>
  TError ask(const GroupRef& group, Request request, Output& output, CompletionWith<Output> done,
             Read read) {
    if (!done) return send(group, std::move(request), {}, std::bind_front(read, std::ref(output)));
    const auto own = std::make_shared<Output>();
    return send(
        group, std::move(request), [own, done](const TError& result) { done(*own, result); },
        [own, read](const TError& result, const Json::Value& reply) {
          return read(*own, result, reply);
        });
  }

 private:
  // `prepare` runs once the gateway is known, makes the header and gives the body.
  using Prepare = std::function<std::string(const std::string& target, QZLVRXHeader& header)>;

  TError dispatch(const GroupRef& group, bool forgetsGroup, const std::string& via, Prepare prepare,
                  Completion done, ReplyHandler apply);

  IClient& client_;
  TakeBack takeBack_;
};

// The usual `apply`: runs `change` when the gateway agreed, and answers the gateway's result.
ReplyHandler onSuccess(std::function<void()> change);

}  // namespace lvrx
