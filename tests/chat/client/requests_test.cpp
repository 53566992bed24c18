#include <future>

#include "chat/codec/gatewayrequest.h"
#include "chat/codec/requestheader.h"
#include "support/liveclient.h"

namespace lvrx {
namespace {

using namespace std::chrono_literals;

constexpr char kAnn[] = "ann@requests.test";
constexpr LvrxCommand kCommand{77, 1};

class RequestsTest : public test::LiveClientTest {
 protected:
  RequestsTest() { EXPECT_EQ(client.registerQuarid(kAnn).code, kOk); }

  QZLVRXHeader header = makeRequestHeader(kCommand, kAnn, {}, service.endpoint("gateway2"));
};

TEST_F(RequestsTest, EachStepOfARequestReportsItsFailure) {
  GatewayRequest request{.command = kCommand, .sender = kAnn, .body = "{}"};
  const std::pair<const char*, int> kReplies[] = {
      {R"({"code": "201"})", kOk}, {R"({"code": 403})", 403}, {"{}", 400}, {"<html>", kErrJson}};
  for (const auto& [reply, code] : kReplies) {
    answerGateway(kCommand, reply);
    EXPECT_EQ(askGateway(client, request).code, code) << reply;
  }
  const Json::Value sent = frames(kCommand)[0];
  EXPECT_TRUE(sent["verified"].asBool() && sent["loggedIn"].asBool());
  EXPECT_EQ(sent["receiverPK"], test::KeyStoreFolder::publicKeyOf(kAnn));

  service.call("gateway.fault", R"({"kind": "drop", "match": {"space": 77}})");
  request.packetId = "silent";
  request.options.timeout = 1ms;
  EXPECT_EQ(askGateway(client, request).code, kErrTimeout);
  EXPECT_FALSE(client.handleResponse("silent", "{}"));

  request.receiver = "nobody@requests.test";
  EXPECT_EQ(askGateway(client, request).code, kErrDns);
}

TEST_F(RequestsTest, AnAsynchronousRequestToAnotherGatewayUsesAShortLink) {
  answerGateway(kCommand, R"({"code": 200, "data": 7})");
  const auto data = std::make_shared<std::promise<int>>();
  const auto handler = [data](const TError& result, const Json::Value& reply) {
    data->set_value(readInt(reply, "data"));
    return result;
  };
  const auto unused = [](const TError&) { ADD_FAILURE(); };
  EXPECT_EQ(client.DoSendMessage(header, "{}", -1ms, unused, handler).code, kInProgress);
  EXPECT_EQ(data->get_future().get(), 7);
  EXPECT_TRUE(frames(kCommand)[0]["short"].asBool());
}

TEST_F(RequestsTest, AFailedAsynchronousSendIsReportedOnce) {
  header.extraData = "\xff is not UTF-8";
  int reports = 0;
  const TError sent = client.DoSendMessage(
      header, "{}", 1h, [&](const TError&) { ++reports; },
      [](const TError& result, const Json::Value&) { return result; });
  EXPECT_FALSE(sent.isSuccess());
  EXPECT_EQ(reports, 1);
  EXPECT_FALSE(client.handleResponse(header.packetId, "{}"));

  std::promise<int> lookup;
  const TError started = client.runWithTargetAddress(
      "nobody@requests.test", [&](const TError& result) { lookup.set_value(result.code); },
      [](const std::string&) { return TError(); });
  EXPECT_EQ(started.code, kInProgress);
  EXPECT_EQ(lookup.get_future().get(), kErrDns);
}

TEST_F(RequestsTest, AGroupOperationWaitsForItsSecondAnswer) {
  for (const auto& [receiver, type] : {std::pair{"d.1@x.test", "A000"}, {"a.dm@x.test", "C000"}}) {
    header = makePeerRequestHeader(CMD_DGROUP_OPERATION, kAnn, receiver, "id", "");
    EXPECT_EQ(client.getRequestWaitKey(header), "id_second");
    EXPECT_EQ(test::json(header.extraData)["type"], type);
  }
}

TEST_F(RequestsTest, ALinkNamesServiceCommandAndExtraData) {
  ASSERT_TRUE(makeHeaderFromLink(client, kAnn, "x://gateway.service/8/3/dept?a?b", header));
  EXPECT_TRUE(header.is({8, 3}));
  EXPECT_EQ(header.extraData, "a?b");
  EXPECT_EQ(header.targetAddress, service.endpoint("gateway"));
  EXPECT_FALSE(makeHeaderFromLink(client, kAnn, "x://gateway.service/8/", header));
}

}  // namespace
}  // namespace lvrx
