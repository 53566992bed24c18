/*
 * Checks the chat model's plain records: what their comparison covers, and how they are read from
 * and written to JSON or turned into one another. The comparison operators leave out some members,
 * so a check that two records are equal says nothing about those, and the tests look at them
 * separately where they matter. Mistyped or missing input is tried beside complete input, to pin
 * down what is reset, what is kept and what is refused.
 */
#include <gmock/gmock.h>

#include "chat/model/cardcloudjson.h"
#include "chat/model/clientconfig.h"
#include "chat/model/messagesummary.h"
#include "chat/model/quarid.h"
#include "chat/model/tcontact.h"
#include "chat/model/tdomain.h"
#include "chat/model/tmessage.h"
#include "chat/model/tsession.h"
#include "chat/model/ttopic.h"
#include "common/json.h"

namespace lvrx {
namespace {

using ::testing::ElementsAre;

// Each pair that must be equal differs only in members that the comparison leaves out, such as
// signature, cardId, replyCount or disturbVersion. The unequal pairs show that other members do
// count, and for phones the order as well.
TEST(Records, EqualityIgnoresWhatDiffersBetweenCopiesOfOneThing) {
  EXPECT_EQ((TCard{.signature = "s"}), (TCard{.cardId = 7}));
  EXPECT_NE((TCard{.phones = {"1", "2"}}), (TCard{.phones = {"2", "1"}}));
  EXPECT_EQ((TContact{.pubKey = "k", .srcUrl = "u", .replyCount = 3}), TContact{});
  EXPECT_NE(TContact{.cardEdited = true}, TContact{});
  EXPECT_EQ((Quarid{.disturbVersion = 2, .ext = "{}"}), Quarid{});
  EXPECT_NE(Quarid{.lastSeqId = 1}, Quarid{});
  EXPECT_EQ(TDomain{.defaultCardUrl = "u"}, TDomain{});
  EXPECT_NE(TDomain{.status = 1}, TDomain{});

  TPhoneContact named, numbered;
  named.name = "Ann";
  numbered.phoneNumber = "1";
  EXPECT_NE(named, TPhoneContact{});
  EXPECT_NE(numbered, TPhoneContact{});
}

TEST(CardCloudJson, CarriesEverythingButTheSignature) {
  const char* text = R"({"quarid":"ann@one.test","name":"安","namePinyin":"an","avatar":"a",
      "content":"c","editable":false,"ext":"e","title":"t","org":"o","cardId":7,"isDefault":true,
      "isOrg":true,"birth":"b","remark":"r","address":["x"],"emails":["m","n"],"phones":["1"]})";
  TCard card{.signature = "kept"};
  ASSERT_EQ(cardFromCloudJsonText(text, card).code, kOk);
  // The members are given by position, so adding or moving one in TCard shifts these values. The
  // cardId of 7 is not proved here, since equality ignores it; the comparison of the JSON texts
  // below covers it.
  EXPECT_EQ(card, (TCard{"ann@one.test",
                         "安",
                         "an",
                         "a",
                         7,
                         "c",
                         false,
                         "e",
                         "t",
                         "o",
                         "kept",
                         true,
                         true,
                         "b",
                         {"x"},
                         "r",
                         {"m", "n"},
                         {"1"}}));
  EXPECT_EQ(card.signature, "kept");
  // Both sides are printed in the same style from parsed values, so the layout and member order of
  // the literal do not matter.
  EXPECT_EQ(cardToCloudJsonText(card), parseJsonOrNull(text).toStyledString());
  // An empty list is left out of the object rather than written as [].
  EXPECT_FALSE(cardToCloudJson(TCard{}).isMember("emails"));
}

TEST(CardCloudJson, ReadsSparseAndMistypedObjects) {
  TCard card{.name = "old", .editable = false, .emails = {"first"}};
  // A top-level array is refused before the card is touched, so the old name is still there.
  EXPECT_EQ(cardFromCloudJsonText("[{}]", card).code, kErrJson);
  EXPECT_EQ(card.name, "old");

  const char* text = R"({"name":{},"cardId":"x","phones":"1","emails":["a","",7,[]]})";
  ASSERT_EQ(cardFromCloudJsonText(text, card).code, kOk);
  // The scalar members are reset: the mistyped name becomes empty and the absent editable becomes
  // true. Emails are appended to the existing "first" instead of replacing it; 7 is taken as text,
  // while the empty string and the array are dropped.
  EXPECT_EQ(card, (TCard{.editable = true, .emails = {"first", "a", "7"}}));
  EXPECT_EQ(card.cardId, 0);
}

// The ext text must be an object whose isEmail is the boolean true; empty, broken or mistyped text
// counts as false. A group answers false even with the ext that makes a single session an email
// one.
TEST(Session, OnlyASingleSessionCanBeEmail) {
  SingleSession single;
  for (const char* ext : {"", "{", "[true]", "{}", R"({"isEmail":"yes"})"}) {
    single.ext = ext;
    EXPECT_FALSE(single.isEmail()) << ext;
  }
  DGroupSession group;
  single.ext = group.ext = R"({"isEmail":true})";
  EXPECT_TRUE(single.isEmail());
  EXPECT_FALSE(group.isEmail());
}

// The two forms use different keys for the same member: chatType is written as type, lastMsgTime
// as lastTime, status as topStatus and myQuarid as myQurid. Keys changed on one side do not carry
// over to the other.
TEST(Session, ReadsAndWritesItsTwoJsonForms) {
  TSession session;
  session.fromJson(parseJsonOrNull(R"({"sessionId":"a:b","myQuarid":"a","talkerQurid":"b",
      "chatType":5,"title":"T","lastMsgId":"M","lastMsgTime":1700000000123,"unreadCount":2,
      "status":16})"));
  Json::Value object;
  session.toJson(object);
  EXPECT_EQ(writeCompactJson(object),
            R"({"lastMsgId":"M","lastTime":1700000000123,"myQurid":"a","sessionId":"a:b",)"
            R"("talkerQurid":"b","title":"T","topStatus":16,"type":5,"unreadCount":2})");
}

TEST(Topic, AMessageWithoutSessionStartsATopicOfItsSender) {
  TMessage post;
  post.from = "ann@one.test";
  post.content = R"({"title":"张三"})";
  post.atQuarids = "bob@one.test";
  TopicPtr topic;
  topicFromMessage(post, topic);
  // Without a session id, the topic's id is built from the sender and the message's own id.
  EXPECT_EQ(topic->sessionId, "ann@one.test:" + post.msgId);
  EXPECT_EQ(topic->titlePinyin, "zhang san");
  EXPECT_EQ(topic->receiverQuarids, "bob@one.test");

  MessagePtr view;
  messageFromTopic(*topic, view);
  EXPECT_EQ(view->msgId, post.msgId);
  EXPECT_EQ(view->chatType, ChatType::Topic);
  EXPECT_EQ(view->content, post.content);
}

// The owner is the part of the session id before the colon, here bob, while the sender becomes the
// proposer. The content is valid JSON but no object with a title, so the topic's title, receivers
// and ext stay as they were.
TEST(Topic, AReceivedMessageKeepsWhatItDoesNotBring) {
  TMessage received;
  received.sessionId = "bob@one.test:T1";
  received.from = "ann@one.test";
  received.content = "[1]";
  auto topic = std::make_shared<TTopic>(TTopic{.receiverQuarids = "r", .title = "t", .ext = "e"});
  topicFromMessage(received, topic);
  EXPECT_EQ(topic->myQuarid, "bob@one.test");
  EXPECT_EQ(topic->proposerQuarid, "ann@one.test");
  EXPECT_THAT((std::vector{topic->receiverQuarids, topic->title, topic->ext}),
              ElementsAre("r", "t", "e"));
}

// The lookup is case-sensitive and matches whole names: "you_forbidden" does not fall back to
// "you", and an unknown kind gives an empty text.
TEST(MessageSummary, KnowsKindsByTheirExactName) {
  EXPECT_EQ(messageSummaryText("voice"), "[语音]");
  EXPECT_EQ(messageSummaryText("you"), "你");
  for (const char* kind : {"Voice", "", "you_forbidden"}) EXPECT_EQ(messageSummaryText(kind), "");
}

TEST(ClientConfig, TakesOnlyKnownEncryptMethodsFromJavaScript) {
  ClientConfig config;
  EXPECT_EQ(config.getEncryptMethod(), -1);
  // Before any call the value is -1. A known method is stored as given, and others become 0, so
  // even passing -1 does not bring back the unset state.
  for (const auto& [given, stored] : {std::pair{1, 1}, {5, 0}, {4, 4}, {-1, 0}}) {
    config.setLvrxEncryptMethod(given);
    EXPECT_EQ(config.getEncryptMethod(), stored) << given;
  }
}

}  // namespace
}  // namespace lvrx
