#include "adapterbiz/listener/textlistevents.h"

#include <gmock/gmock.h>

#include "adapterbiz/json/chatjson.h"
#include "adapterbiz/json/listjson.h"
#include "chat/model/tmessage.h"
#include "common/listlimit.h"
#include "recordedevents.h"

namespace lvrx {
namespace {

// What the events were before they were written record by record: the tree of the data, written
// by the general writer.
std::string treeEvent(const char* name, const Json::Value& head, const char* key,
                      const std::vector<std::string>& texts) {
  Json::Value data = head;
  for (const std::string& text : texts) data[key].append(text);
  return eventToJson(EventShape::TextResponse, name, std::move(data));
}

std::string messageText(std::string content) {
  TMessage message("ann@one.test", "bob@one.test", ChatType::Single, std::move(content));
  return messageToJson(message);
}

// Texts that escape in every way: quotes and backslashes, line breaks and other control bytes,
// characters of two, three and four bytes, a sequence broken, and pieces of the writer that end
// inside a sequence.
std::vector<std::string> hardTexts() {
  std::string straddling(size_t{64} << 10, 'a');
  straddling.pop_back();
  for (int i = 0; i < 50000; ++i) straddling += "\xc3\xa9";
  return {
      messageText(R"({"text":"say \"hi\" \\ back"})"),
      messageText("{\"text\":\"line\\nnext\\ttab \x01 \x7f\"}"),
      messageText(R"({"text":"café 中文 😀"})"),
      "broken \xff\xe2 and \xe2\x82 sequences",
      "tab\tline\nquote\"back\\slash",
      straddling,
      messageText("{\"text\":\"" + straddling + "\"}"),
  };
}

TEST(TextListEvent, IsTheTextOfTheTree) {
  const Json::Value sessionHead = parseJsonOrNull(R"({"code":0,"desc":"","myQuarid":"ann"})");
  Json::Value partOf = Json::Value();
  partOf[kListPartKey] = 2;
  partOf[kListPartsKey] = 3;
  Json::Value sessionPart = sessionHead;
  sessionPart[kListPartKey] = 1;
  sessionPart[kListPartsKey] = 2;
  const std::vector<std::string> shortOnes = {"a", "b\"", "é"};
  std::vector<std::string> many(30, "x");
  const struct {
    const char* why;
    Json::Value head;
    const char* key;
    std::vector<std::string> texts;
  } kCases[] = {
      {"hard texts, no head", Json::Value(), "msgList", hardTexts()},
      {"hard texts in a part", partOf, "msgList", hardTexts()},
      {"a head that sorts around the list", sessionPart, "sessionList", hardTexts()},
      {"one message", sessionHead, "sessionList", {messageText(R"({"text":"hello"})")}},
      {"short texts on one line", Json::Value(), "msgList", shortOnes},
      {"many short texts, one to a line", sessionHead, "sessionList", many},
      {"no texts", sessionHead, "sessionList", {}},
  };
  for (const auto& [why, head, key, texts] : kCases) {
    std::vector<std::string> written = texts;
    EXPECT_EQ(textListEventToJson("onRecvOfflineMsgs", head, key, written),
              treeEvent("onRecvOfflineMsgs", head, key, texts))
        << why;
  }
}

// A list longer than one answer comes in the parts that postListInParts() makes, each the text it
// made of its part.
TEST(TextListEvent, ComesInTheSameParts) {
  std::string text(kMaxListBytes / 3, 'q');
  text.append("\"é\"");
  const std::vector<std::string> texts(3, text);
  const Json::Value head = parseJsonOrNull(R"({"code":0,"desc":""})");
  test::RecordedEvents before;
  postListInParts(
      head, "sessionList", texts, [](const std::string& text) { return text; },
      [&](Json::Value part) {
        before.poster().post(EventShape::TextResponse, "onSyncBatchSession", std::move(part));
      });
  test::RecordedEvents after;
  std::vector<int> lasts;
  postTextListInParts(after.poster(), "onSyncBatchSession", head, "sessionList", texts,
                      [&](bool last) {
                        lasts.push_back(last);
                        return PartDelivery{};
                      });
  std::vector<std::string> expected;
  while (auto text = before.takeOldest()) expected.push_back(std::move(*text));
  std::vector<std::string> posted;
  while (auto text = after.takeOldest()) posted.push_back(std::move(*text));
  ASSERT_EQ(expected.size(), 2);
  EXPECT_TRUE(posted == expected);  // Not printed: tens of megabytes.
  EXPECT_EQ(lasts, (std::vector<int>{false, true}));
}

}  // namespace
}  // namespace lvrx
