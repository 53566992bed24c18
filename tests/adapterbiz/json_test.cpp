/*
 * Converts messages, contacts, sessions, cards and groups between JSON text and records, and
 * checks the results. Reader tests give a text and look at the fields of the record made from it.
 * Writer tests parse the answer again, or compare it byte for byte with the styled text of a
 * Json::Value tree grown from the same records. Search answers are compared along two routes from
 * the same index rows. The size limits come last, where an answer is cut or an event is split into
 * parts.
 */
#include <gmock/gmock.h>

#include "adapterbiz/json/chatjson.h"
#include "adapterbiz/json/contactjson.h"
#include "adapterbiz/json/listjson.h"
#include "adapterbiz/json/recordreaders.h"
#include "adapterbiz/json/resultjson.h"
#include "chat/model/member.h"
#include "chat/model/tcontact.h"
#include "chat/model/tgroup.h"
#include "chat/model/tmessage.h"
#include "chat/model/tsession.h"
#include "chat/search/ftsdecoders.h"
#include "common/json.h"
#include "common/text.h"

namespace lvrx {
namespace {

// Has an ORG and two TEL lines, one with a TYPE and one without, but no address, photo or name, so
// tests can see both what a vCard supplies and what it leaves empty.
constexpr char kVCard[] = "BEGIN:VCARD\nVERSION:3.0\nORG:Acme\nTEL;TYPE=CELL:1\nTEL:2\nEND:VCARD\n";

Json::Value json(std::string_view text) { return parseJsonOrNull(text); }

TEST(RecordReaders, AMessageKeepsWhatJavaScriptMaySetAndNothingElse) {
  const Json::Value given = json(R"({"from":"ann", "to":"bob", "chatType":4, "bodyType":14,
      "msgType":1, "receiverKey":"key", "sessionId":"s", "readed":true, "aliveStatus":3, "ext":"e",
      "parentMsgId":"p", "lastReplyMsgId":"l", "lastReplyMsgTime":1700000000000, "replyCount":5,
      "unreadReplyCount":6, "atQuarids":"a,b", "nickName":"Ann", "content":"text"})");
  const Json::Value shown = json(messageToJson(*jsonToMessage(given.toStyledString())));
  for (const std::string& name : given.getMemberNames())
    EXPECT_EQ(shown[name], given[name]) << name;

  // The content is an object here, not a text. It is kept as compact text with z still before a,
  // an order that a Json::Value would lose because it sorts its members.
  const MessagePtr sparse = jsonToMessage(R"({"content":{"z": 1, "a": "x"}, "from":"ann",
      "to":"bob", "bodyType":"3", "msgId":"chosen", "timestamp":5})");
  EXPECT_EQ(sparse->content, R"({"z":1,"a":"x"})");
  // The text "3" is not converted to a number. It gives Unspecified, which differs from the Unset
  // that a text that is no object gives.
  EXPECT_EQ(sparse->bodyType, BodyType::Unspecified);
  EXPECT_EQ(sparse->msgType, MsgType::Notification);
  EXPECT_EQ(sparse->sessionId, "");
  EXPECT_NE(sparse->msgId, "chosen");
  EXPECT_EQ(sparse->timestamp, 0);
  EXPECT_EQ(jsonToMessage(R"({"from":"ann"})")->from, "");
}

TEST(RecordReaders, ContactsAreConvertedUpToTheFirstMemberThatCannotBe) {
  int update = -1;
  const ContactPtr whole =
      jsonToContact(R"({"type":2, "quarid":5, "isEmail":true, "updateFromContent":1})", &update);
  EXPECT_EQ(whole->quarid, "5");
  EXPECT_EQ(whole->isEmail, 1);
  EXPECT_EQ(whole->status, 0);
  EXPECT_EQ(update, 1);

  // The text x is no number, so conversion ends at myCardid: quarid keeps its value, while name
  // stays empty although Bob would convert. update is 1 before and after, as this text has no
  // updateFromContent.
  const ContactPtr cut =
      jsonToContact(R"({"quarid":"bob", "myCardid":"x", "name":"Bob"})", &update);
  EXPECT_EQ(cut->quarid, "bob");
  EXPECT_EQ(cut->myCardid, kNoCardId);
  EXPECT_EQ(cut->name, "");
  EXPECT_EQ(update, 1);
}

TEST(RecordReaders, WhatIsNoObjectGivesDefaults) {
  // Besides an array and a number, a text of 99,999 opening brackets must also come back as
  // defaults, so nesting may neither exhaust the stack nor let an exception out.
  for (const std::string& text : {std::string("[1]"), std::string("7"), std::string(99'999, '[')}) {
    EXPECT_EQ(jsonToMessage(text)->bodyType, BodyType::Unset);
    EXPECT_EQ(jsonToMember(text)->memberQuarid, "");
    EXPECT_EQ(*jsonToContact(text), TContact());
    EXPECT_TRUE(jsonToCard(text)->editable);
  }
}

TEST(Converters, TheThreeFormsOfAMessageDiffer) {
  const auto message = std::make_shared<TMessage>("ann", "bob", ChatType::Single, kVCard);
  message->seqId = UINT64_MAX;
  EXPECT_FALSE(messageToJsonValue(*message).isMember("vcard"));

  message->bodyType = BodyType::VCard;
  const Json::Value whole = json(messageToJson(*message));
  EXPECT_EQ(whole["seqId"].asUInt64(), UINT64_MAX);
  // The count covers properties that the vCard lacks as well: kVCard has far fewer, and ADR reads
  // as null.
  EXPECT_EQ(whole["vcard"].size(), 14);
  EXPECT_TRUE(whole["vcard"]["ADR"].isNull());
  EXPECT_EQ(whole["vcard"]["TEL"][0],
            json(R"({"m_value":"1", "m_stype":"CELL", "m_skey":"TYPE", "encode":""})"));
  EXPECT_FALSE(messageToJsonValue(*message).isMember("seqId"));

  const Json::Value listed = json(messageListToJson({}, {message}))["messages"][0];
  EXPECT_TRUE(listed.isMember("seqId"));
  EXPECT_FALSE(listed.isMember("vcard") || listed.isMember("isOffline"));
}

TEST(Converters, ASessionShowsItsGroup) {
  DGroupSession session;
  EXPECT_EQ(sessionToJsonValue(session)["groupCurrNum"], -1);
  EXPECT_EQ(sessionToJsonValue(session)["isAdmin"], false);

  session.groupInfo =
      std::make_shared<TGroup>(TGroup{.myQuarid = "ann", .admins = {"bob", "ann"}, .currNum = 3});
  EXPECT_EQ(sessionToJsonValue(session)["groupCurrNum"], 3);
  EXPECT_EQ(sessionToJsonValue(session)["isAdmin"], true);
}

TEST(Converters, AVCardOverridesItsCard) {
  const auto card = std::make_shared<TCard>(
      TCard{.name = "Ann", .avatar = "own", .content = kVCard, .org = "own", .signature = "own"});
  // The vCard wins even where it has nothing: org changes from own to Acme, and avatar from own to
  // empty because there is no photo. The signature survives here but is empty in the list form
  // below.
  const Json::Value single = cardToJsonValue(*card);
  EXPECT_EQ(single["name"], "Ann");
  EXPECT_EQ(single["org"], "Acme");
  EXPECT_EQ(single["avatar"], "");
  EXPECT_EQ(single["signature"], "own");
  EXPECT_EQ(single["phones"], json(R"(["1","2"])"));
  EXPECT_EQ(single["addrs"], json("[]"));
  EXPECT_EQ(json(cardListToJson({}, {card}))["cards"][0]["signature"], "");

  card->content = "no vCard";
  EXPECT_EQ(cardToJsonValue(*card)["avatar"], "own");
  EXPECT_TRUE(contactToJsonValue({.cardContent = "no vCard"})["vcard"].isNull());
}

TEST(Converters, EmptyListsHaveTheirOwnForms) {
  EXPECT_EQ(messageListToJson({5, "late"}, {}), "{\n\t\"code\" : 5,\n\t\"desc\" : \"late\"\n}\n");
  EXPECT_EQ(json(relationListToJson({}, {}))["data"], "");
  // bob is given first but ann comes first in the answer, in key order. Her empty list becomes an
  // empty text, not an empty array.
  const auto row = std::make_shared<TFtsRecord>(TFtsRecord{"{}", 2, 7});
  EXPECT_EQ(json(recordListToJson({}, {{"bob", {row}}, {"ann", {}}}))["data"],
            json(R"([{"quarid":"ann", "rList":""},
                     {"quarid":"bob", "rList":[{"objData":"{}", "type":2, "recordCnt":7}]}])"));
  // Neither entry is a JSON object, one being cut short and the other an array, so both are passed
  // over and ann is left with her quarid alone.
  EXPECT_EQ(json(groupInfosToJson({}, {{"ann", {"{", "[]"}}}))["data"],
            json(R"([{"quarid":"ann"}])"));
}

// A list answer is written a record at a time; it must be the library's text of the whole tree.
TEST(Converters, AListAnswerIsTheStyledTextOfItsTree) {
  TMessage message("ann@one.test", "bob@one.test", ChatType::Single, R"({"text":"\"hi\"\n"})");
  message.nickName = "\u00e9\U0001f600 \xff\x01\x7f";
  Json::Value nested = json(R"({"b":[1,2,{"c":[]}],"a":{"d":"x"},"e":{}})");
  const Json::Value records[] = {commonMessageMembers(message),
                                 nested,
                                 Json::Value("a\tb"),
                                 Json::Value(std::string("a\0b", 3)),
                                 Json::Value(-3),
                                 Json::Value(Json::objectValue),
                                 json("[[],[1]]")};
  const TError heads[] = {{}, {kErrFailed, "\"odd\"\n desc"}, {3, std::string("n\0l", 3)}};
  for (const TError& head : heads) {
    // Starts at no records, where the tree has no messages member, and grows by one so that the
    // separators and the closing are checked after each kind of record.
    for (size_t count = 0; count <= std::size(records); ++count) {
      StyledListAnswer answer(errorToJsonValue(head), "messages");
      Json::Value tree = errorToJsonValue(head);
      for (size_t index = 0; index < count; ++index) {
        EXPECT_TRUE(answer.add(records[index]));
        tree["messages"].append(records[index]);
      }
      EXPECT_EQ(std::move(answer).finish(), tree.toStyledString()) << head.desc << count;
    }
  }
}

TEST(Converters, AMessageListIsTheStyledTextOfItsTree) {
  MessageList messages;
  for (const std::string& text :
       {std::string("plain"), std::string("\"q\"\n\x01 \u00e9\xff"), std::string("n\0l", 3)}) {
    auto message = std::make_shared<TMessage>("ann@one.test", "bob@one.test", ChatType::DGroup,
                                              R"({"text":")" + text + "\"}");
    message->nickName = text;
    message->seqId = 18446744073709551615U;
    message->timestamp = -9223372036854775807 - 1;
    message->readed = true;
    messages.push_back(message);
  }
  for (size_t count = 0; count <= messages.size(); ++count) {
    const MessageList some(messages.begin(), messages.begin() + count);
    Json::Value tree = errorToJsonValue({kErrFailed, "x"});
    for (const MessagePtr& message : some) {
      Json::Value object = commonMessageMembers(*message);
      object["seqId"] = message->seqId;
      tree["messages"].append(object);
    }
    EXPECT_EQ(messageListToJson({kErrFailed, "x"}, some), tree.toStyledString()) << count;
  }
}

// A search's messages are written from their index rows; the answer must be the one that their
// records give, whatever the rows hold, in the same order where timestamps are equal, and cut at
// the same record.
TEST(Converters, FoundMessagesAnswerAsTheirRecordsDo) {
  std::vector<std::string> rows = {
      R"({"msgId":"m1","seqId":9223372036854775807,"timestamp":-5,"content":"{\"text\":\"a\\\"b\"}",
          "from":"ann","to":"bob","readed":true,"deliveredToReceiver":false,"nickName":"\n\t\b\f\r"})",
      R"({"msgId":"slash\/","nickName":"é😀","ext":"\u00e9","timestamp":3})",
      R"({"msgId":"a\/b","from":"\"\\","timestamp":2})",
      "{\"msgId\":\"raw \xc3\xa9 \x01\",\"ext\":\"\\u0041\",\"timestamp\":3}",
      "{\"msgId\":\"bad \xff\xfe utf-8\",\"parentMsgId\":\"\x7f\",\"timestamp\":3}",
      R"({"msgId":7,"status":"3","chatType":1.5,"bodyType":1e2,"ext":null,"priority":true})",
      R"({"msgId":"revoked","aliveStatus":2})",
      R"({"msgId":"x","seqId":18446744073709551615,"fileFormat":true,"ext":false})",
      R"({"msgId":"x","aliveStatus":0,"eventType":9223372036854775807,"ackStatus":-9223372036854775808,
          "chatType":4294967297,"status":-1})",
      R"({"msgId":"x","msgId":"y","content":{"nested":1}})",
      R"({"msgId":"twice","msgId":"kept","from":"a","unknown":"\/","timestamp":3})",
      R"({"msgId":"x" /* comment */, "from":"a"} trailing)",
      R"({})",
      // Each read after the one before it, whose layout it nearly has.
      R"({"msgId":"twin","from":"f","timestamp":4})",
      R"({"msgId":"twin","frum":"f","timestamp":4})",
      R"({"msgId":"twin", "from":"f","timestamp":4})",
      R"({"msgId":"twin","from":"f","timestamp":4,"to":"t"})",
      R"({"msgId":"twin","from":"f"})",
      R"({"msgId":"twin","from":"\u0066","timestamp":4})",
      R"({"msgId":"twin","from":"f","timestamp":4})",
      // \u escapes that the writer would write otherwise, or that it could not have written.
      R"({"msgId":"\u00E9"})",
      R"({"msgId":"\u000a"})",
      R"({"msgId":"\u0041"})",
      R"({"msgId":"\u0000\u001f\u007f\u00e9\u660e\ud83d\ude00"})",
      R"({"msgId":"\ud83d"})",
      R"({"msgId":"\ude00"})",
      R"({"msgId":"\ud83d\u0041"})",
      R"({"msgId":"\u12"})",
      R"({"msgId":"twin","from":"f","timestamp":4})",
      R"({"msgId":"unterminated)",
      "[1,2]",
      "",
  };
  // Runs over a copy, since push_back on rows may move its elements and would invalidate a loop
  // over rows itself.
  for (const std::string& row : std::vector(rows)) {  // As the index stores them, too.
    if (Json::Value parsed = json(row); parsed.isObject() && !parsed.empty()) {
      rows.push_back(jsonToString(parsed) + '\n');
    }
  }
  for (int n = 0; n < 200; ++n) {  // Enough for the sort to partition.
    rows.push_back(
        formatString(R"({"msgId":"n%d","timestamp":%d,"content":"\"%d\""})", n, n % 7, n));
  }
  const auto answers = [](const std::vector<std::string>& rows) {
    MessageList records;
    FoundMessagesAnswer found;
    // One reader serves all rows in turn, so whatever it carries over from one row to the next is
    // put to the test too. A new reader for each row would not show that.
    FoundMessageReader reader;
    for (const std::string& row : rows) {
      if (MessagePtr record = ftsObjToMessage(row)) records.push_back(std::move(record));
      std::string scratch = row;  // As the statement's row, gone once it is read.
      if (const TMessageView* message = reader.read(scratch)) found.add(*message);
      // Overwrites the row once it has been added, so that an answer that kept a pointer into it
      // instead of a copy would show # characters.
      std::ranges::fill(scratch, '#');
    }
    // This sort is not stable, so records with equal timestamps land where the algorithm puts
    // them. The answer from the rows has to reach the same permutation, and changing the sort on
    // one side alone can break the equality.
    std::ranges::sort(records, std::greater(), &TMessage::timestamp);
    return std::pair(messageListToJson({}, records), std::move(found).finish({}));
  };
  const auto [fromRecords, fromRows] = answers(rows);
  EXPECT_EQ(fromRows, fromRecords);
  EXPECT_THAT(fromRecords, testing::HasSubstr(R"("msgId" : "n6")"));

  // Three such contents with their other members exceed the limit, so the four rows below cannot
  // all fit and both answers must be cut.
  const std::string large(kMaxListBytes / 3, 'x');
  std::vector<std::string> larger;
  for (int n = 0; n < 4; ++n) {
    larger.push_back(R"({"msgId":"large","content":")" + large + R"(\"","timestamp":1})");
  }
  const auto [cutFromRecords, cutFromRows] = answers(larger);
  EXPECT_TRUE(cutFromRows == cutFromRecords);
  // Members are sorted by name, so truncated follows messages and stands at the very end of the
  // text.
  EXPECT_THAT(cutFromRecords.substr(cutFromRecords.size() - 100), testing::HasSubstr("truncated"));
}

TEST(Converters, AListAnswerStopsAtItsLimitAndSaysSo) {
  const std::string large(kMaxListBytes / 2 + 1, 'x');
  StyledListAnswer answer(errorToJsonValue({}), "messages");
  EXPECT_TRUE(answer.add(Json::Value(large + large)));  // The first always goes in.
  EXPECT_FALSE(answer.add(Json::Value("small")));
  EXPECT_FALSE(answer.add(Json::Value("small")));
  Json::Value tree = errorToJsonValue({});
  tree["messages"].append(large + large);
  tree["truncated"] = true;
  EXPECT_EQ(std::move(answer).finish(), tree.toStyledString());

  StyledListAnswer two(errorToJsonValue({}), "messages");
  EXPECT_TRUE(two.add(Json::Value(large)));
  EXPECT_FALSE(two.add(Json::Value(large)));
  // A missing member would be null, which orders below false, so the comparison holds only if
  // truncated is there.
  EXPECT_GT(json(std::move(two).finish())["truncated"], false);

  // The limit itself is still allowed: one byte less than it and then one more fill the budget
  // exactly, and the next byte is refused.
  ListBudget budget;
  EXPECT_TRUE(budget.take(kMaxListBytes - 1));
  EXPECT_TRUE(budget.take(1));
  EXPECT_FALSE(budget.take(1));
  EXPECT_TRUE(budget.isCut());
}

TEST(Converters, AListEventComesInPartsWithinTheLimit) {
  const std::string large(kMaxListBytes / 2 + 1, 'x');
  // The second large does not fit beside the first and opens a part, which small then joins. The
  // doubled one is over the limit by itself but still goes out, alone, and the last small needs a
  // part of its own, which makes four.
  const std::vector<std::string> records = {large, large, "small", large + large, "small"};
  const auto identity = [](const std::string& record) { return Json::Value(record); };
  std::vector<std::vector<std::string>> parts;
  const Json::Value head = jsonObject({{"code", 0}});
  postListInParts(head, "list", records, identity, [&](Json::Value part) {
    EXPECT_EQ(part["code"], 0);
    parts.emplace_back();
    // Each part says where it stands, so that the list can be put together.
    EXPECT_EQ(part["part"].asUInt64(), parts.size());
    // The total is in the first part already, so the split has to be worked out before anything is
    // posted.
    EXPECT_EQ(part["parts"].asUInt64(), 4u);
    for (const Json::Value& record : part["list"]) parts.back().push_back(record.asString());
  });
  const std::vector<std::vector<std::string>> expected = {
      {large}, {large, "small"}, {large + large}, {"small"}};
  EXPECT_EQ(parts, expected);

  parts.clear();
  // An empty list still gives one event, the bare head without list, part or parts, so a receiver
  // hears that there is nothing.
  postListInParts(head, "list", std::vector<std::string>(), identity, [&](Json::Value part) {
    EXPECT_EQ(part, head);
    parts.emplace_back();
  });
  EXPECT_EQ(parts.size(), 1u);
}

}  // namespace
}  // namespace lvrx
