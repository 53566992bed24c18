#include <gmock/gmock.h>

#include "adapterbiz/json/listjson.h"
#include "chat/ftsdb/tftshandle.h"
#include "chat/model/tmessage.h"
#include "chat/search/tftsmanager.h"
#include "common/jsonobject.h"
#include "support/testdb.h"

namespace lvrx {
namespace {

class FoundMessages : public test::DbTest {
 protected:
  FoundMessages() {
    manager.setDataPath(dir.path());
    manager.activateUser(kMe);
  }

  // A text message to or from `peer` that says "word" among `text`.
  MessagePtr said(const std::string& peer, ChatType type, const std::string& text) {
    const bool mine = count++ % 2 == 0;
    auto message =
        std::make_shared<TMessage>(mine ? kMe : peer, mine ? peer : kMe, type,
                                   jsonObject({{"text", "word " + text}}).toStyledString());
    message->sessionId = kMe + ":" + peer;
    message->bodyType = BodyType::Text;
    message->msgId = "m" + std::to_string(count);
    message->timestamp = 1'700'000'000'000 + count % 3;  // Many are equal.
    message->nickName = text;
    return message;
  }

  // The answer of a search that writes from the index rows, and that of their records.
  std::pair<std::string, std::string> answers(const std::string& text) {
    manager.getHandle(kMe)->drain();
    FoundMessagesAnswer fromRows;
    const bool found = manager.findMessages(kMe, "", kFtsTextMessage | kFtsMailMessage, text,
                                            [&](const TMessageView& view) { fromRows.add(view); });
    MessageList records;
    EXPECT_EQ(manager.searchMsg(kMe, text, records), found);
    return {std::move(fromRows).finish({}), messageListToJson({}, records)};
  }

  TFtsManagerImpl manager{db.userDb};
  int count = 0;
};

// The index stores each row as the library writes it, so that texts beyond ASCII or with control
// characters come with escapes; rows are read by their layout, which one odd row must not upset.
TEST_F(FoundMessages, AnswerAsTheirRecordsDoWhateverTheyHold) {
  const std::string kTexts[] = {
      "plain",
      R"(quotes " and \ backslashes \u0041 \/)",
      "lines\nand\ttabs\r\b\f\x01\x1f\x7f",
      "明天见 é 😀",
      "broken \xff\xfe utf-8 \xc3",
      std::string(70'000, 'x'),  // Past what the index keeps of a text.
      "",
  };
  const ChatType kTypes[] = {ChatType::Single, ChatType::Group,  ChatType::Topic,
                             ChatType::DGroup, ChatType::NGroup, ChatType::CGroup};
  MessageList messages;
  for (const ChatType type : kTypes) {
    for (const std::string& text : kTexts) {
      messages.push_back(said("peer" + std::to_string(count % 4) + "@example.com", type, text));
    }
  }
  messages[3]->atQuarids = "a@example.com,b@example.com";
  messages[4]->ext = R"({"extTitle":"t\"itle"})";
  messages[5]->parentMsgId = "m1";
  messages[6]->seqId = 18'446'744'073'709'551'615U;
  messages[7]->timestamp = -1;
  messages[8]->aliveStatus = AliveStatus::Revoked;
  messages[9]->status = SendStatus::Failed;
  messages[10]->readed = true;
  ASSERT_TRUE(db.saveMessageList(messages));
  messages[11]->content = jsonObject({{"text", "word edited \"again\" 改"}}).toStyledString();
  ASSERT_TRUE(db.updateMessage(messages[11]));

  const auto [fromRows, fromRecords] = answers("word");
  EXPECT_EQ(fromRows, fromRecords);
  const Json::Value answer = parseJsonOrNull(fromRecords);
  EXPECT_EQ(answer["messages"].size(), messages.size() - 1);  // Less the revoked one.
  EXPECT_THAT(fromRecords, testing::HasSubstr("edited"));

  const auto [none, noRecords] = answers("absent");
  EXPECT_EQ(none, noRecords);
}

}  // namespace
}  // namespace lvrx
