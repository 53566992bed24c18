// What the service keeps about an own address besides its lists: storage space and push ids.
#include "chat/codec/gatewayrequest.h"
#include "chat/codec/requestbody.h"
#include "chat/contact/contactreply.h"
#include "chat/contact/tcontactmanager.h"
#include "chat/model/clientconfig.h"
#include "common/ids.h"
#include "common/json.h"
#include "common/text.h"
#include "tlog/log.h"

namespace lvrx {
namespace {

// The push id lets its holder reach the device, so it is never logged.
TError askPushService(IClient& client, LvrxCommand command, const std::string& operation,
                      const std::string& myQuarid, Json::Value body) {
  // The operation name is used in the log lines and in the error texts alike.
  const std::string name = "TContactManagerImpl::" + operation;
  LOG_INFO << name << " qurid:" << myQuarid;
  // The body came in by value, so adding the address leaves the caller's own object as it was.
  body["quarid"] = myQuarid;
  Json::Value reply;
  // The account asks about itself, so its address is sender and receiver at once.
  const TError answered = askGateway(
      client,
      {.command = command, .sender = myQuarid, .receiver = myQuarid, .body = makeBodyRequest(body)},
      reply);
  // An exchange that failed goes back unchanged, before anything is read from the reply.
  if (!answered.isSuccess()) return answered;
  // A missing or non-integer code ends here as kErrJson, so requireCode200 only gets to judge a
  // reply that states a number.
  if (!member(reply, "code").isInt()) return {kErrJson, name + " parseJson error"};

  const TError result = requireCode200(reply);
  // A refusal is logged and then returned with its own code, not replaced by a general one.
  if (!isPlainSuccess(result)) LOG_INFO << name << " server error";
  return result;
}

}  // namespace

TError TContactManagerImpl::bindPushId(const std::string& myQuarid, const std::string& pushId,
                                       const std::string& appType) {
  const ClientConfig& config = client_.getClientConfig();
  Json::Value body;
  body["pushId"] = pushId;
  body["appId"] = config.getAppId();
  body["appType"] = appType;
  // The device is named in both requests: here its id comes from the login info, in unbindPushId
  // from the config itself.
  body["deviceId"] = config.getLoginInfo().device.deviceId;
  return askPushService(client_, CMD_P_BIND_PUSH_ID, "bindPushId", myQuarid, body);
}

TError TContactManagerImpl::unbindPushId(const std::string& myQuarid, const std::string& pushId) {
  Json::Value body;
  body["pushId"] = pushId;
  body["deviceId"] = client_.getClientConfig().getDeviceId();
  return askPushService(client_, CMD_P_UNBIND_PUSH_ID, "unbindPushId", myQuarid, body);
}

TError TContactManagerImpl::getQuaridSpace(const std::string& sessionId, int type,
                                           std::string& space) {
  // The session id carries two addresses: its owner sends the request, and its peer is the address
  // whose space is asked for.
  const std::string myQuarid = sessionOwner(sessionId);
  LOG_INFO << "TContactManagerImpl::getQuaridSpace qurid:" << myQuarid;
  Json::Value query;
  query["quarid"] = sessionPeer(sessionId);
  // The service gets the type as text, so type 2 is sent as "2".
  query["type"] = intToString(type);
  Json::Value reply;
  const TError answered = askGateway(client_,
                                     {.command = CMD_M_GET_QURIDSPACE,
                                      .sender = myQuarid,
                                      .body = makeQueryRequest(query),
                                      .options = {.link = LinkChoice::Short}},
                                     reply);
  if (!answered.isSuccess()) return answered;

  const TError result = statedResult(reply);
  // The output is written only when the reply states success; after any failure the caller's
  // string keeps its former value. What it receives is the whole data member as formatted JSON
  // text, not a single number.
  if (isDone(result.code)) space = styledJson(member(reply, "data"));
  return result;
}

}  // namespace lvrx
