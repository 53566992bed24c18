// JavaScript's own gateway requests, for features that the engine has no command for.

#include "adapterbiz/engine.h"
#include "adapterbiz/json/resultjson.h"
#include "adapterbiz/session/cchatcommandbiz.h"
#include "common/ids.h"
#include "common/task/trace.h"
#include "connect/ilvrxchannel.h"

namespace lvrx {
namespace {

uint16_t lowBits(int number) { return static_cast<uint16_t>(number); }

Answer sendLvrxReq(const Request& request) {
  QZLVRXHeader header{
      .commandSpace = lowBits(request.getIntParam("commandspace")),
      .command = lowBits(request.getIntParam("command")),
      .encryptType = request.getIntParam("dataEncryptionMethod"),
      .sendTime = request.getIntParam("timestamp"),
      .packetId = request.getStringParam("packetId"),
      .sender = request.getStringParam("sender"),
      .receiver = request.getStringParam("receiver"),
      .senderPK = request.getStringParam("senderPK"),
      .receiverPK = request.getStringParam("receiverPK"),
      .topic = request.getStringParam("topic"),
      .at = request.getStringParam("at"),
      .extraData = request.getStringParam("extraData"),
      .targetAddress = request.getStringParam("targetAddress"),
  };
  std::string response;
  const TError result =
      client().getLvrxChannel().sendLvrxReq(header, request.getStringParam("payload"), response);
  if (result.code != kOk) return result;
  return jsonObject({{"code", kOk}, {"response", response}});
}

// Blocks, and gives "code", "desc" and "response".
Json::Value exchangeRaw(const Params& params) {
  QZLVRXHeader header{
      .commandSpace = lowBits(params.getIntParam("commandSpace", CMD_DGROUP_OPERATION.space)),
      .command = lowBits(params.getIntParam("command", CMD_DGROUP_OPERATION.command)),
      .packetId = createGuid(),
      .sender = params.getStringParam("from"),
      .receiver = params.getStringParam("to"),
      .senderPK = params.getStringParam("senderPK"),
      .extraData = params.getStringParam("extraData"),
      .targetAddress = params.getStringParam("targetAddress"),
  };
  if (header.extraData.empty()) {
    // The type that routes the answer to the request channel.
    header.extraData = R"({"type":"D000","msgId":")" + header.packetId + R"("})";
  }
  std::string response;
  const TError result =
      client().getLvrxChannel().sendLvrxReq(header, params.getStringParam("payload"), response);
  return errorToJsonValue(result, {{"response", response}});
}

Answer sendRawLvrx(const Request& request) { return exchangeRaw(request); }

Answer sendRawLvrxAsync(const Request& request) {
  client().postTask(trace_task([params = Params(request), events = request.events()] {
    events.post(EventShape::Flat, "onSendRawLvrxAsync", exchangeRaw(params));
  }));
  return TError();
}

}  // namespace

CommandTable CChatCommandBiz::rawRequestCommands() {
  return {
      {Command::sendLvrxReq, sendLvrxReq},
      {Command::sendRawLvrx, sendRawLvrx},
      {Command::sendRawLvrxAsync, sendRawLvrxAsync},
  };
}

}  // namespace lvrx
