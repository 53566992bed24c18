/*
 * Checks paging, search, last-message, count and read-mark calls of the chat database against
 * plain SQL over the same 1200 rows. The constructor stores the rows; `expect` and `expectPage`
 * take an answer at once but only queue its SQL, and `judge` runs the queue in one go and
 * compares. A test that queues must therefore call `judge`, and must not change the queried rows
 * before it. The read-mark test does change them, so it compares directly.
 */
#include <random>

#include "chat/db/messagefixture.h"
#include "common/text.h"

namespace lvrx::test {
namespace {

// A seeded mix of replies, mentions, body types and states in two sessions of one table. Each test
// pairs the engine's answers with SQL of its own, which the sqlite3 program runs.
class MessagePages : public MessageDbTest {
 protected:
  static constexpr int kCount = 1200;
  // 600 * 500 = 300000, the seqId of m600, so a test can name the same anchor by seqId or by
  // message id.
  static constexpr int64_t kMiddle = kCount / 2 * 500;

  MessagePages() {
    // The standard fixes what mt19937 yields for a seed but not what its distributions do, so
    // picking by remainder gives the same mix with every library.
    std::mt19937 random(7);
    const auto pick = [&]<typename T>(std::initializer_list<T> items) {
      return items.begin()[random() % items.size()];
    };
    MessageList messages;
    for (int i = 0; i < kCount; ++i) {
      // Neither 7 nor 11 shares a factor with 1200, so ranks and timestamps never repeat and
      // sorting by them has no ties. For i = 172 the rank is 1204 % 1200 + 1 = 5, the seqId 2500
      // and the timestamp 1892 % 1200 = 692.
      const int rank = i * 7 % kCount + 1;  // Stored order, seqId and time all differ.
      const MessagePtr made = message("m" + std::to_string(rank), rank * 500,
                                      i % 7 == 3 ? kSameShardSession : kSession);
      made->timestamp = i * 11 % kCount;
      made->aliveStatus = AliveStatus{pick({0, 0, 0, 0, 1, 2, 3, 4, 5})};
      made->bodyType = BodyType{pick({1, 1, 7, 14})};
      made->parentMsgId = pick({"", "", "p", "q"});
      made->atQuarids = pick(
          {std::string(), std::string(), std::string("a@x"), "a@x," + kMe, " ME@" + kMe.substr(3)});
      made->from = pick({"a@x", "b@x", "c@x"});
      made->fileFormat = pick({"application/pdf", "video/3gpp", "image/png"});
      made->content = pick({"50% Off", "500 off", "a_b", "a\\b", "你好"});
      made->readed = pick({true, false});
      messages.push_back(made);
    }
    EXPECT_TRUE(db.saveMessageList(messages));
  }

  // In `sql`, M is the session's rows and T its whole table. The answer is the first column of all
  // rows, each followed by a blank.
  void expect(const std::string& answer, const std::string& sql) {
    // `not indexed` bars SQLite from the table's indexes, so the expected answer does not depend
    // on the indexes that the engine's own queries may use.
    script_ += "with T as (select * from " + kTable +
               " not indexed), M as (select * from T where sessionId = '" + kSession + "') " + sql +
               ";select '#';\n";
    answers_.emplace_back(sql, answer);
  }
  void expect(int64_t answer, const std::string& sql) { expect(std::to_string(answer) + " ", sql); }

  // `rows` are the conditions, order and limit that choose the page; `order` is the page's own.
  void expectPage(auto read, const std::string& rows, const std::string& order = "seqId") {
    MessageList page;
    read(page);
    std::string ids;
    for (const MessagePtr& m : page) ids += m->msgId + " ";
    EXPECT_FALSE(page.empty()) << "the mix does not exercise " << rows;
    expect(ids, "select msgId from (select * from M where " + rows + ") order by " + order);
  }

  // Splits the joined output at the '#' rows: "m3 m5 # 12 #" yields "m3 m5 ", then "12 " once
  // `std::ws` has skipped the blank after the first '#'. Answers are matched by position, so
  // script and answers must be filled, and emptied, together.
  void judge() {
    std::istringstream output(replaceAll(chatSql(std::exchange(script_, "")), "\n", " "));
    for (const auto& [sql, answer] : std::exchange(answers_, {})) {
      std::string expected;
      std::getline(output >> std::ws, expected, '#');
      EXPECT_EQ(answer, expected) << sql;
    }
  }

  // The SQL members are built from those declared before them, so their order matters. {"p", true}
  // gives "parentMsgId = 'p' and atQuarids notnull"; `parentSql` alone serves calls that take no
  // mention flag.
  struct View {
    std::string parentId;
    bool mentions;
    std::string parentSql =
        parentId.empty() ? " parentMsgId isnull " : " parentMsgId = '" + parentId + "' ";
    std::string sql = parentSql + (mentions ? "and atQuarids notnull " : "and atQuarids isnull ");
  };
  const View kViews[4] = {{"", false}, {"", true}, {"p", false}, {"p", true}};
  const std::string kLive = " aliveStatus in (0, 1, 2) and ";
  const std::string kBelow = " seqId < " + std::to_string(kMiddle) + " and ";
  const std::string kAbove = " seqId > " + std::to_string(kMiddle) + " and ";

 private:
  std::string script_;
  std::vector<std::pair<std::string, std::string>> answers_;
};

TEST_F(MessagePages, BySequenceNumber) {
  for (const View& view : kViews) {
    for (const bool all : {false, true}) {
      const std::string state = all ? "" : kLive;
      const auto page = [&](int64_t seqId, bool older) {
        // `seqId` and `older` are copied because they are parameters of `page`, which has returned
        // by the time the reader runs.
        return [&, seqId, older](MessageList& out) {
          db.getMessagePage(kSession, seqId, 20, out, older, all, view.parentId, view.mentions);
        };
      };
      expectPage(page(0, true), state + view.sql + "order by seqId desc limit 20");
      expectPage(page(kMiddle, true), state + kBelow + view.sql + "order by seqId desc limit 20");
      // The newer page holds the 20 rows nearest above the anchor, yet lists them from highest to
      // lowest, unlike the older pages.
      expectPage(page(kMiddle, false), state + kAbove + view.sql + "order by seqId limit 20",
                 "seqId desc");
      expectPage(
          [&](auto& out) {
            db.getMessagesBeforeSeqId(kSession, kMiddle, 9, out, all, view.parentId);
          },
          state + kBelow + view.parentSql + "order by seqId desc limit 9");
      expectPage(
          [&](auto& out) {
            db.getMessagesInSeqRange(kSession, 4000, 90000, out, all, view.parentId);
          },
          state + "seqId >= 4000 and seqId <= 90000 and" + view.parentSql);
    }
    for (const bool older : {false, true}) {
      const std::string rows = kLive + (older ? kBelow : kAbove) + view.sql;
      // Rows of bodyType 7 are returned but do not use up the limit of 5: for types 1, 7, 14, 1,
      // 7, 1, 14 the page has all seven rows. Offset 4 finds the fifth counted row, where the page
      // ends.
      const std::string fifthCounted = "(select seqId from M where" + rows +
                                       "and bodyType != 7 order by seqId " + (older ? "desc" : "") +
                                       " limit 1 offset 4)";
      expectPage(
          [&](auto& out) {
            db.getMessagesBeyond(kSession, "m600", 5, older, view.parentId, view.mentions, out);
          },
          rows + (older ? "and seqId >= " : "and seqId <= ") + fifthCounted);
    }
  }
  judge();
}

TEST_F(MessagePages, ByBodyTypeFormatAndText) {
  // Without an anchor the page ends at the seqId of the latest top-level message by time, the same
  // bound for every view. Time and seqId order differ here, so rows with higher seqIds are left
  // out.
  const std::string lastSeqId = "(select seqId from M where" + kLive +
                                "parentMsgId isnull and bodyType != 7 order by timestamp desc)";
  for (const View& view : kViews) {
    const auto files = [&](const char* anchor, int limit) {
      return [&, anchor, limit](MessageList& out) {
        db.getMessagesByBodyType(kSession, BodyType::File, anchor, view.parentId, view.mentions,
                                 limit, out);
      };
    };
    const std::string rows = kLive + "bodyType = 14 and" + view.sql;
    expectPage(files("m600", 3), kBelow + rows + "order by seqId desc limit 3");
    expectPage(files("", -1), rows + "and seqId <= " + lastSeqId);
  }
  expectPage([&](auto& out) { db.getBodyType7Messages(kSession, kMiddle, 300, out); },
             kLive + kBelow + "bodyType = 7 and timestamp >= 300 and" + kViews[0].sql,
             "seqId desc");
  expectPage(
      [&](auto& out) {
        db.getMessagesOfBodyType(kSession, BodyType::File, out);
        std::ranges::sort(out, {}, &TMessage::seqId);
      },
      kLive + "bodyType = 14");
  // An empty format list does not mean every format: only the image/png rows are expected.
  expectPage([&](auto& out) { db.getFileMessages(kSession, BodyType::File, {}, out); },
             kLive + "bodyType = 14 and fileFormat = 'image/png'", "timestamp");
  expectPage(
      [&](auto& out) {
        db.getFileMessages(kSession, BodyType::File, {"application/pdf", "video/3gpp"}, out);
      },
      kLive + "bodyType = 14 and fileFormat != 'image/png'", "timestamp");
  // Keywords match literally, not as LIKE patterns: "50%" must find "50% Off" but not "500 off",
  // and "_" only "a_b". "off" finds both of the first two, as case is ignored.
  for (const std::string keyword : {"50%", "_", "\\", "off", "好"}) {
    expectPage([&](auto& out) { db.searchMessage(kSession, keyword, out); },
               kLive + "bodyType = 1 and instr(lower(content), '" + keyword +
                   "') order by seqId desc limit 100");
  }
  judge();
}

TEST_F(MessagePages, LastMessages) {
  for (const View& view : kViews) {
    for (int flags = 0; flags < 8; ++flags) {
      const bool all = flags & 1, bySeqId = flags & 2, notices = flags & 4;
      // Mentions narrow the choice only when ordering by seqId; by timestamp the flag has no
      // effect and just the parent counts.
      expectPage(
          [&](auto& out) {
            db.getLastMessage(kSession, out.emplace_back(), all, view.parentId, bySeqId,
                              view.mentions, notices);
          },
          (all ? "" : kLive) + (notices ? "" : "bodyType != 7 and") +
              (bySeqId ? view.sql + "order by seqId" : view.parentSql + "order by timestamp") +
              " desc limit 1");
    }
  }
  // Each time is the timestamp of exactly one row, which is the answer only if it is a top-level
  // row of `kSession`; otherwise the nearest earlier one is.
  for (int time = 500; time < 510; ++time) {
    expectPage([&](auto& out) { db.getLastMessageBefore(kSession, out.emplace_back(), time); },
               "parentMsgId isnull and timestamp <= " + std::to_string(time) +
                   " order by timestamp desc limit 1");
  }
  expect(db.getMaxSeqId(kSession), "select max(seqId) from M where aliveStatus < 3");
  judge();

  // No timestamp is below 0, so nothing is found, and the call must also clear the pointer it was
  // given.
  MessagePtr last = message("stale");
  EXPECT_FALSE(db.getLastMessageBefore(kSession, last, -1) || last);
}

TEST_F(MessagePages, CountsAndCheckpoints) {
  chat().saveSessionList({session(kSession)}, false);
  // Replies are counted over T, so those in the other session of the table count too. The counts
  // by sender below also include bodyType 7, which this one leaves out.
  expect(db.getReplyCount(kSession, "p"),
         "select count(*) from T where parentMsgId = 'p' and aliveStatus = 0 and bodyType != 7");
  std::map<std::string, int> senders;
  EXPECT_TRUE(db.getReplyCountBySender(kSession, "p", senders));
  EXPECT_TRUE(db.getReplyCountBySender(kSession, "without replies", senders));
  for (const std::string sender : {"a@x", "b@x", "c@x"}) {
    expect(senders[sender],
           "select count(*) from T where parentMsgId = 'p' and aliveStatus = 0 and [from] = '" +
               sender + "'");
  }
  // Lowering case, dropping blanks and adding outer commas lets `kMe` match only as a whole entry
  // of the list, however it was typed.
  expect(db.countMentionMessages(kSession),
         "select count(*) from M where aliveStatus = 0 and not readed and" + kViews[1].sql +
             "and ',' || replace(lower(atQuarids), ' ', '') || ',' like '%," + kMe + ",%'");
  EXPECT_TRUE(db.recount(kSession));
  expect(db.countMentionMessages(kSession), "select groupAtMsgCount from Session");

  for (const View& view : kViews) {
    const std::string checkpoints = " from M where seqId like '%000' and" + view.sql;
    std::vector<int64_t> seqIds;
    EXPECT_TRUE(
        db.getCheckpointSeqIds(kSession, 5000, 200000, view.parentId, view.mentions, seqIds));
    std::string listed;
    for (const int64_t seqId : seqIds) listed += std::to_string(seqId) + " ";
    expect(listed,
           "select seqId" + checkpoints + "and seqId >= 5000 and seqId <= 200000 order by 1");

    std::string lastRead;
    db.getLastReadCheckpointMsgId(kSession, lastRead, view.parentId, view.mentions);
    expect(lastRead + " ",
           "select msgId" + checkpoints + "and" + kLive + "readed order by seqId desc limit 1");
    // Unread checkpoints need aliveStatus 0, while the last read one may have 0, 1 or 2.
    expect(db.countUnreadCheckpoints(kSession, view.parentId, view.mentions),
           "select count(*)" + checkpoints + "and aliveStatus = 0 and not readed");
  }
  judge();
}

TEST_F(MessagePages, MarkingReadTouchesOneView) {
  const std::string unread = "select msgId from " + kTable + " where not readed";
  for (const View& view : kViews) {
    // Taken before the write, from what earlier views left unread. For a null parentMsgId the
    // comparison with 'p' can be null, and plain `not` would drop that row; `is not true` keeps it
    // among those that must stay unread.
    const std::string expected = chatSql(unread + " and (sessionId = '" + kSession + "' and" +
                                         view.sql + ") is not true order by 1");
    db.markMessagesRead(kSession, view.parentId, view.mentions);
    EXPECT_EQ(chatSql(unread + " order by 1"), expected) << view.sql;
  }
}

}  // namespace
}  // namespace lvrx::test
