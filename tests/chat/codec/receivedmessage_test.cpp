#include "chat/codec/receivedmessage.h"

#include "chat/api/iclient.h"
#include "chat/codec/sendbodies.h"
#include "chat/model/clientconfig.h"
#include "chat/model/tmessage.h"
#include "common/encoding.h"
#include "common/json.h"
#include "connect/packetsecurity.h"
#include "connect/tlvrxutils.h"
#include "support/keystorefolder.h"
#include "support/testdb.h"
#include "vkm/vkmsdk.h"

namespace lvrx {
namespace {

const std::string kBob = "bob@example.com";
const std::string kEve = "eve@example.com";
const std::string kGroupKey = "0123456789abcdef";

std::string payloadOf(const std::string& from, const std::string& to) {
  TMessage message(from, to, ChatType::Single, "secret");
  message.bodyType = BodyType::Text;
  message.timestamp = 42;
  return message.toPayloadJson();
}

class ReceivedMessage : public test::DbTest {
 protected:
  ReceivedMessage() { client.getClientConfig().setEncryptMethod(vkm::kKeyTypeP521); }

  // An item that carries the frame in which `sender` sent `payload`, sealed for the own address.
  Json::Value itemFrom(const std::string& sender, const std::string& payload) {
    QZLVRXHeader header{
        .encryptType = kEncryptForReceiver, .packetId = "m", .sender = sender, .receiver = kMe};
    EXPECT_TRUE(getOwnPublicKey(sender, header.senderPK) &&
                getOwnPublicKey(kMe, header.receiverPK));
    header.setCommand(CMD_S_SEND_MESSAGE);
    std::string sealed;
    TLvrxPack frame;
    EXPECT_TRUE(encodePayload(header, payload, sealed).isSuccess() &&
                genData(header, sealed, frame).isSuccess());
    Json::Value item = parseJsonOrNull(R"({"msgId":"m","seqId":7})");
    item["from"] = sender;
    item["message"] = base64UrlEncode(frame.data);
    return item;
  }

  int parse(const std::string& peer, const Json::Value& item, ChatType type = ChatType::Single,
            const std::string& key = {}) {
    message.reset();
    return parseMessage(client, kMe, peer, item, message, type, key).code;
  }

  void storeMailFromBob(MsgType type = MsgType::Normal) {
    auto stored = std::make_shared<TMessage>(kMe, kBob, ChatType::Single, "secret");
    stored->msgId = "m";
    stored->msgType = type;
    stored->from = kBob;
    stored->bodyType = BodyType::Mail;
    stored->ext = R"({"body":"secret"})";
    ASSERT_TRUE(db.saveMessage(stored));
  }

  IClient& client = IClient::getInstance();
  test::KeyStoreFolder keys;
  MessagePtr message;
};

TEST_F(ReceivedMessage, OpensASealedMessageWhateverElseTheItemHolds) {
  Json::Value item = itemFrom(kBob, payloadOf(kBob, kMe));
  item["replyCount"] = 2;
  item["timestamp"] = "yesterday";
  item["author"] = Json::objectValue;

  ASSERT_EQ(parse(kBob, item), 0);
  EXPECT_EQ(message->content, "secret");
  EXPECT_EQ(message->from, kBob);
  EXPECT_EQ(message->sessionId, kMe + ":" + kBob);
  EXPECT_EQ(message->seqId, 7);
  EXPECT_EQ(message->timestamp, 42);
  EXPECT_EQ(message->replyCount, 2);
  EXPECT_NE(message->senderKey, "");

  EXPECT_EQ(parse(kBob, itemFrom(kBob, "[1]")), kErrJson);
  item["message"] = "AAAA";
  EXPECT_EQ(parse(kBob, item), kErrBadPacket);
}

TEST_F(ReceivedMessage, NobodySpeaksUnderAnotherName) {
  const std::string group = "d.team@example.com";
  const std::string list = "f.list@example.com";
  const struct {
    std::string session, sender, from, to;
    int code;
  } kCases[] = {
      {kEve, kEve, kBob, kMe, kErrJson},
      {kEve, kEve, kMe, kEve, kErrJson},
      {kEve, kEve, "ME@example.com", kEve, kErrJson},
      {kEve, kEve, kBob, kEve, kErrJson},
      {kBob, kBob, kBob, "ME@example.com", 0},
      {kBob, kMe, kMe, kBob, 0},
      {list, list, kBob, list, 0},
      {list, list, kMe, list, kErrJson},
      {group, group, kBob, group, 0},
      {group, group, kMe, group, 0},
      {group, kEve, kBob, group, kErrJson},
  };
  for (const auto& [session, sender, from, to, code] : kCases) {
    EXPECT_EQ(parse(session, itemFrom(sender, payloadOf(from, to))), code)
        << sender << " as " << from;
  }
}

TEST_F(ReceivedMessage, AStoredMessageLosesItsTextWhenTheItemTakesItBack) {
  storeMailFromBob(MsgType::BurnAfterReading);
  Json::Value item = itemFrom(kBob, payloadOf(kBob, kMe));
  for (const int status : {0, 1, 2, 4}) {
    item["status"] = status;
    EXPECT_EQ(parse(kBob, item), kAlreadyStored);
    EXPECT_EQ(toNumber(message->aliveStatus), status);
    // Both the text and the mail's ext go, in one erased form.
    const std::string body = status == 0 ? R"(secret{"body":"secret"})" : "{}{}";
    EXPECT_EQ(message->content + message->ext, body) << status;
    EXPECT_EQ(message->seqId, 7);
  }
}

// The trash's state would hide from the merge a withdrawal that has yet to erase the row there.
TEST_F(ReceivedMessage, AStoredMessageInTheTrashTellsOfAWithdrawalThatStillChangesIt) {
  storeMailFromBob(MsgType::BurnAfterReading);
  ASSERT_TRUE(db.moveMessageToTrash(kMe + ":" + kBob, "m"));
  Json::Value item = itemFrom(kBob, payloadOf(kBob, kMe));
  const struct {
    int status;
    AliveStatus state;
    std::string body;
  } kCases[] = {
      {0, AliveStatus::Trashed, R"(secret{"body":"secret"})"},
      {1, AliveStatus::Revoked, "{}{}"},
      {2, AliveStatus::Burned, "{}{}"},
      {4, AliveStatus::Deleted, "{}{}"},
  };
  for (const auto& [status, state, body] : kCases) {
    item["status"] = status;
    EXPECT_EQ(parse(kBob, item), kAlreadyStored);
    EXPECT_EQ(message->aliveStatus, state) << status;
    EXPECT_EQ(message->content + message->ext, body) << status;
  }
  // Erased in the trash already: nothing more to tell.
  message->aliveStatus = AliveStatus::Trashed;
  ASSERT_TRUE(db.saveMessage(message));
  for (const int status : {1, 2}) {
    item["status"] = status;
    EXPECT_EQ(parse(kBob, item), kAlreadyStored);
    EXPECT_EQ(message->aliveStatus, AliveStatus::Trashed) << status;
  }
}

TEST_F(ReceivedMessage, AReusedIdDoesNotReachIntoAnotherSession) {
  storeMailFromBob();
  std::string stranger = kEve;
  while (TChatDb::messageTable(kMe + ":" + stranger) != TChatDb::messageTable(kMe + ":" + kBob)) {
    stranger.insert(0, "e");
  }
  EXPECT_EQ(parse(stranger, parseJsonOrNull(R"({"msgId":"m","status":1,"sender":"eve"})")), 0);
  EXPECT_EQ(message->sessionId, kMe + ":" + stranger);
  EXPECT_EQ(message->bodyType, BodyType::Notice);
  EXPECT_EQ(message->from, "eve");
}

TEST_F(ReceivedMessage, AGroupMessageIsKeptEvenWhenItsKeyIsWrong) {
  const std::string group = "g.team@example.com";
  std::string ciphertext;
  vkm::vkmAesEncrypt(vkm::kSymmetricAes, kGroupKey, payloadOf(kBob, group), ciphertext, true);
  const Json::Value item = itemFrom(kBob, makeSendGroupMessageRequest(TMessage(), ciphertext));

  EXPECT_EQ(parse(group, item, ChatType::Group, base64UrlEncode(kGroupKey)), 0);
  EXPECT_EQ(message->content, "secret");

  EXPECT_EQ(parse(group, item, ChatType::Group, base64UrlEncode("too short")), kErrGroupDecryption);
  EXPECT_EQ(message->content, "");
  EXPECT_EQ(message->status, SendStatus::Sent);

  Json::Value unframed;
  unframed["msg"] = payloadOf(kBob, group);
  EXPECT_EQ(parse(group, unframed, ChatType::NGroup), 0);
  EXPECT_EQ(message->content, "secret");
  unframed["msg"] = ciphertext;
  EXPECT_EQ(parse(group, unframed, ChatType::NGroup), kErrGroupRefuses);
}

TEST_F(ReceivedMessage, ANotificationTakesTheChatTypeOfItsEvent) {
  for (const auto& [event, type] :
       {std::pair(12, ChatType::Group), {23, ChatType::Topic}, {53, ChatType::Single}}) {
    Json::Value item = itemFrom(kBob, R"({"eventType":)" + std::to_string(event) + "}");
    item["type"] = 2;
    EXPECT_EQ(parse(kBob, item), 0);
    EXPECT_EQ(message->chatType, type) << event;
  }
}

}  // namespace
}  // namespace lvrx
