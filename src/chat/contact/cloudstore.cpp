#include "chat/contact/cloudstore.h"

#include "chat/codec/requestbody.h"
#include "chat/contact/contactreply.h"
#include "common/json.h"

namespace lvrx {
namespace {

Json::Value itemOf(const std::string& myQuarid, const std::string& key) {
  Json::Value item;
  item["quarid"] = myQuarid;
  item["userKey"] = key;
  return item;
}

GatewayRequest requestOf(LvrxCommand command, const std::string& myQuarid, std::string body,
                         LinkChoice link = LinkChoice::Short) {
  return {.command = command,
          .sender = myQuarid,
          .receiver = myQuarid,
          .body = std::move(body),
          .options = {.link = link}};
}

}  // namespace

TError putCloudContent(IRequestHost& host, const std::string& myQuarid, const std::string& key,
                       const std::string& content) {
  Json::Value item = itemOf(myQuarid, key);
  item["version"] = 1;
  item["content"] = content;
  Json::Value reply;
  const TError answered =
      askGateway(host, requestOf(CMD_M_PUT_CONTENT, myQuarid, makeBodyRequest(item)), reply);
  return answered.isSuccess() ? requireCode200(reply) : answered;
}

TError deleteCloudContent(IRequestHost& host, const std::string& myQuarid, const std::string& key) {
  return askGateway(host,
                    requestOf(CMD_M_DEL_CONTENT, myQuarid, makeBodyRequest(itemOf(myQuarid, key))));
}

TError getCloudContent(IRequestHost& host, const std::string& myQuarid, const std::string& key,
                       LinkChoice link, Json::Value& reply) {
  Json::Value item = itemOf(myQuarid, key);
  item["version"] = 0;
  return askGateway(host, requestOf(CMD_M_GET_CONTENT, myQuarid, makeQueryRequest(item), link),
                    reply);
}

}  // namespace lvrx
