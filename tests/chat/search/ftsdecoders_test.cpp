#include "chat/search/ftsdecoders.h"

#include <gmock/gmock.h>

#include "chat/model/tmessage.h"
#include "common/json.h"

namespace lvrx {
namespace {

auto fieldsOf(const MessagePtr& message) {
  // No message gives nullopt, so two refusals compare equal while a refusal differs from a message
  // whose fields are all at their defaults.
  if (!message) return std::optional<std::string>();
  const TMessage& m = *message;
  Json::Value fields(Json::arrayValue);
  for (const std::string& text : {m.msgId, m.sessionId, m.from, m.to, m.content, m.fileFormat,
                                  m.ext, m.parentMsgId, m.nickName, m.atQuarids}) {
    fields.append(text);
  }
  for (const int64_t number :
       {int64_t(m.aliveStatus), int64_t(m.seqId), int64_t(m.chatType), m.timestamp,
        int64_t(m.msgType), int64_t(m.bodyType), int64_t(m.readed), int64_t(m.status),
        int64_t(m.ackStatus), int64_t(m.deliveredToReceiver), int64_t(m.eventType),
        int64_t(m.priority)}) {
    fields.append(Json::Int64(number));
  }
  return std::optional(writeCompactJson(fields));
}

// Stored rows are read without a tree where possible; that must give what the library's reading
// gives, which a \u escape in a further member forces.
TEST(FtsDecoders, AMessageReadsAsTheLibraryReadsIt) {
  const char* const kRows[] = {
      R"({"msgId":"m1","seqId":9223372036854775807,"timestamp":-5,"content":"{\"text\":\"a\\\"b\"}",
          "from":"ann","to":"bob","readed":true,"deliveredToReceiver":false,"nickName":"é😀\n\t\/\b\f\r"})",
      R"({"msgId":7,"status":"3","chatType":1.5,"bodyType":1e2,"ext":null,"priority":true})",
      R"({"msgId":"x","aliveStatus":2})",
      R"({"msgId":"x","seqId":18446744073709551615})",
      R"({"msgId":"x","aliveStatus":0,"eventType":9223372036854775807,"ackStatus":-9223372036854775808})",
      R"({"msgId":"x","timestamp":0123,"atQuarids":false})",
      R"({"msgId":"x","msgId":"y","content":{"nested":1}})",
      R"({"msgId":"x" /* comment */, "from":"a"} trailing)",
      R"({})",
      R"({"msgId":"unterminated)",
      "[1,2]",
  };
  // Only the first row is compared with literal values; the loop below proves agreement between
  // readings, which two equally wrong results would pass.
  const MessagePtr first = ftsObjToMessage(kRows[0]);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->nickName, "é😀\n\t/\b\f\r");
  EXPECT_EQ(first->content, R"({"text":"a\"b"})");
  for (const std::string row : kRows) {
    Json::Value parsed;
    std::string styled = row;
    if (parseJson(row, parsed).isSuccess() && parsed.isObject() && !parsed.empty()) {
      // Rows that do not parse, or are not filled objects, keep styled equal to row and simply run
      // twice.
      styled = jsonToString(parsed) + '\n';  // As the index stores it.
      EXPECT_EQ(fieldsOf(ftsObjToMessage(styled)), fieldsOf(ftsObjToMessage(row))) << row;
    }
    for (const std::string& text : {row, styled}) {
      const std::string slow = text.starts_with('{') ? R"({"~":"\u0041",)" + text.substr(1) : text;
      EXPECT_EQ(fieldsOf(ftsObjToMessage(text)), fieldsOf(ftsObjToMessage(slow))) << text;
    }
  }
}

}  // namespace
}  // namespace lvrx
