#include "chat/codec/groupnotifyevent.h"

#include <gmock/gmock.h>

#include <sstream>

#include "common/encoding.h"
#include "common/jsonobject.h"
#include "common/text.h"

namespace lvrx {
namespace {

// An event of type 52 whose frame has an empty header.
Json::Value carrying(const std::string& code) {
  const std::string payload = writeCompactJson(jsonObject(
      {{"type", code}, {"body", jsonObject({{"groupChat", "d.a@x"}, {"appQuarid", "g.a@x"}})}}));
  std::string frame("\0\0\0\0\0\1\x30\0\0\2\0\0", 12);
  frame[3] = static_cast<char>(frame.size() - 4 + payload.size());
  return jsonObject({{"eventType", 52},
                     {"eventSeqId", Json::Int64{1} << 40},
                     {"to", "ann@x"},
                     {"packet", base64UrlEncode(frame + payload)}});
}

TEST(GroupNotifyEvent, MapsEveryNoticeCode) {
  // The event type of each code in turn, from 001; a star marks those that may also be pulled.
  const std::pair<std::string, std::string> kSeries[] = {
      {"RA", "13 8* 8* 16 -101 11* 12* -101 15* 15* -101 11* 52"},
      {"RB",
       "8* 8* 14 14 9 9 5* 5* 6 6 7 7 15* 15* 11* 11* 12* -101 16 27 28 38 40 41 31* 32* 46 47 50 "
       "0* 2* 4* 18* 19* 20* 44* 45* 18* 2* 4* -102 13 52"},
  };
  for (const auto& [prefix, types] : kSeries) {
    int number = 0;
    for (const std::string& expected : splitString(types, ' ')) {
      const std::string code = prefix + formatString("%03X", ++number);
      const Json::Value json = carrying(code);
      GroupNotifyEvent pushed(json);
      GroupNotifyEvent pulled(json);
      ASSERT_TRUE(toGroupNotifyEvent(pushed, false).isSuccess()) << code;
      EXPECT_EQ(pushed.eventType, toInt(expected)) << code;
      EXPECT_EQ(pushed.sessionId, prefix == "RA" ? "ann@x:d.a@x" : "ann@x:g.a@x") << code;
      EXPECT_EQ(toGroupNotifyEvent(pulled, true).isSuccess(), expected.ends_with('*')) << code;
    }
  }
}

TEST(GroupNotifyEvent, LeavesAnAnswerAsItIsAndKeepsItOutOfTheLog) {
  const Json::Value json = carrying("B003");
  GroupNotifyEvent event(json);
  ASSERT_TRUE(toGroupNotifyEvent(event, true).isSuccess());
  EXPECT_EQ(event.eventType, 52);
  EXPECT_EQ(event.eventSeqId, int64_t{1} << 40);
  EXPECT_EQ(event.sessionId, "");
  EXPECT_THAT(event.payload, testing::HasSubstr("B003"));

  std::ostringstream line;
  line << event;
  EXPECT_THAT(line.str(), testing::HasSubstr("ann@x"));
  EXPECT_THAT(line.str(), testing::Not(testing::HasSubstr(json["packet"].asString())));
}

}  // namespace
}  // namespace lvrx
