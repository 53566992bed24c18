/*
 * Checks the JSON payload in which a message travels, the filling of missing message fields, and
 * the conversion between server and local sequence numbers. A sample message is changed per test,
 * written out or parsed back, and compared. Parsing separates members that belong to the payload,
 * which are reset when absent, from local ones, which an incoming payload must leave alone.
 */
#include "chat/model/tmessage.h"

#include <gmock/gmock.h>

#include "chat/model/seqid.h"

namespace lvrx {
namespace {

TMessage sampleMessage() {
  TMessage message("ann@one.test", "c.team@one.test", ChatType::CGroup, "{\"text\":\"你好 😀\"}");
  message.msgId = "M1";
  message.timestamp = 1'700'000'000'123;
  message.bodyType = BodyType::Text;
  message.status = SendStatus::Sending;
  message.msgType = MsgType::BurnAfterReading;
  message.atQuarids = "bob@one.test";
  message.nickName = "Ann";
  return message;
}

// The whole text is compared, so key names, number values and layout are all fixed. The argument
// replaces the message's own CGroup, giving chat_type 1, and session_id comes from sender and
// receiver, as the sample sets none.
TEST(MessagePayload, HasTheWireForm) {
  TMessage message = sampleMessage();
  message.content = "hi";
  message.isEmail = true;
  EXPECT_EQ(message.toPayloadJsonWithChatType(ChatType::Group), R"({
	"atQuarids" : "bob@one.test",
	"body_type" : 1,
	"chat_type" : 1,
	"content" : "hi",
	"from" : "ann@one.test",
	"msg_id" : "M1",
	"nickName" : "Ann",
	"session_id" : "ann@one.test:c.team@one.test",
	"status" : 3,
	"time_stamp" : 1700000000123,
	"to" : "c.team@one.test",
	"transmit_type" : 1
}
)");
}

TEST(MessagePayload, RoundTripsWithNumbersThatHaveNoName) {
  TMessage sent = sampleMessage();
  // A number without an enumerator must survive both directions unchanged, not fall back to a
  // known type.
  sent.bodyType = BodyType{123'456};
  sent.parentMsgId = "P1";
  MessagePtr received;
  ASSERT_EQ(parseMessagePayload(sent.toPayloadJson(), received).code, kOk);
  EXPECT_EQ(*received, sent);
  EXPECT_EQ(received->parentMsgId, "P1");
  EXPECT_EQ(received->atQuarids, "bob@one.test");
}

// The payload carries only email, so msgId and bodyType are reset to their empty values. seqId,
// replyCount and ext are no part of it and keep what the message had.
TEST(MessagePayload, ReplacesOnlyWhatAPayloadCarries) {
  auto message = std::make_shared<TMessage>(sampleMessage());
  message->seqId = 7000;
  message->replyCount = 2;
  message->ext = "{}";
  ASSERT_EQ(parseMessagePayload(R"({"email":true})", message).code, kOk);
  EXPECT_TRUE(message->isEmail);
  EXPECT_EQ(message->msgId, "");
  EXPECT_EQ(message->bodyType, BodyType::Unspecified);
  EXPECT_GT(message->lastSyncTimestamp, 0);
  EXPECT_EQ(message->seqId, 7000u);
  EXPECT_EQ(message->replyCount, 2);
  EXPECT_EQ(message->ext, "{}");
}

TEST(MessagePayload, SurvivesMistypedMembers) {
  MessagePtr message;
  const char* payload = R"({"msg_id":17,"from":{},"to":"bob@one.test","time_stamp":"soon",
                            "chat_type":1e99,"content":[1],"email":"yes"})";
  ASSERT_EQ(parseMessagePayload(payload, message).code, kOk);
  // A number is accepted as text, whereas an object or array reads as empty. The time "soon"
  // becomes 0, and 1e99, which fits no integer, gives the Single type.
  EXPECT_EQ(message->msgId, "17");
  EXPECT_EQ(message->to, "bob@one.test");
  EXPECT_EQ(message->from + message->content, "");
  EXPECT_EQ(message->timestamp, 0);
  EXPECT_EQ(message->chatType, ChatType::Single);
}

TEST(MessagePayload, RefusesAnythingButAnObject) {
  for (const char* text : {"", "{", "7", "\"text\"", "null", "[]", R"([{"msg_id":"M1"}])"}) {
    MessagePtr message;
    EXPECT_EQ(parseMessagePayload(text, message).code, kErrJson) << text;
    // A refused payload must not leave a half-filled message behind in the output pointer.
    EXPECT_EQ(message, nullptr) << text;
    EXPECT_EQ(TMessageBodyTest::fromJson(text).text, "[INVALID MESSAGE BODY]") << text;
  }
  const TMessageBodyTest body{"line\n\"two\""};
  EXPECT_EQ(TMessageBodyTest::fromJson(body.toJson()), body);
}

TEST(Message, FillDefaultsCompletesOnlyWhatIsMissing) {
  TMessage complete = sampleMessage();
  // This differs from the id that sender and receiver would give, so a default that overwrote it
  // would show.
  complete.sessionId = "other:session";
  const TMessage before = complete;
  complete.fillDefaults();
  EXPECT_EQ(complete, before);

  TMessage bare;
  // An id that the constructor may have set would make the later check for a new one meaningless.
  bare.msgId.clear();
  bare.from = "ann@one.test";
  bare.to = "bob@one.test";
  bare.fillDefaults();
  EXPECT_NE(bare.msgId, "");
  EXPECT_GT(bare.timestamp, 0);
  EXPECT_EQ(bare.sessionId, "ann@one.test:bob@one.test");
}

// Going back to a server number truncates toward zero: -1500 gives -1, where rounding down would
// give -2. Multiples of 1000 are server numbers, and those in between are local.
static_assert(toLocalSeqId(7) == 7000 && toServerSeqId(7500) == 7 && toServerSeqId(-1500) == -1);
static_assert(isServerSeqId(7000) && isLocalSeqId(7500));
// The product wraps modulo 2^64: 1000 * (2^63 - 1) leaves -1000. Signed overflow is not allowed in
// a constant expression, so this compiles only while the multiplication avoids it.
static_assert(toLocalSeqId(INT64_MAX) == -1000, "an overflow would not be a constant");

}  // namespace
}  // namespace lvrx
