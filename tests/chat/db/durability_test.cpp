/*
 * Puts the message file and the directory file through kills, full disks, locks, damaged bytes and
 * racing threads, then checks which rows are left. Messages go in as batches of kBatchSize rows
 * under one seqId, so a transaction that was half kept shows up as a seqId with another row count.
 * Damage is written straight into the file, which is then opened again; repair must set the old
 * file aside under a new name, start a fresh one and report the reset. The directory path and the
 * connection come from the fixture, and restart() opens them anew.
 */
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <regex>
#include <thread>

#include "chat/db/messagefixture.h"
#include "common/files.h"
#include "common/json.h"
#include "support/filesizelimit.h"

namespace lvrx::test {
namespace {

constexpr int kBatchSize = 40;
// damageTable turns a page number into a byte offset with this size, so it must be the page size
// the files really use.
constexpr int kPageSize = 4096;

class Durability : public MessageDbTest {
 protected:
  // The messages of a batch share their seqId.
  static MessageList batch(int number, size_t contentSize = 500) {
    MessageList messages;
    for (int i = 0; i < kBatchSize; ++i) {
      messages.push_back(message(std::to_string(number) + "-" + std::to_string(i), number));
      messages.back()->content.assign(contentSize, 'x');
    }
    return messages;
  }

  // Expects a sound file with whole batches only, and gives their number.
  int wholeBatches() {
    // A sound file gives "ok" and no further row. A batch with 39 rows would add its seqId to the
    // text and break the comparison.
    EXPECT_EQ(chatSql("pragma integrity_check; select seqId from " + kTable +
                      " group by 1 having count(*) != " + std::to_string(kBatchSize)),
              "ok");
    return std::stoi(chatSql("select count(distinct seqId) from " + kTable));
  }

  static void overwrite(const std::string& path, int offset, int length) {
    // Opening for reading as well as writing keeps the file from being truncated, so the bytes
    // outside the range stay as they were. The temporary stream flushes and closes at the end of
    // the statement.
    std::fstream(path, std::ios::in | std::ios::out | std::ios::binary).seekp(offset)
        << std::string(length, '\xa5');
  }

  // The copies of a damaged file that were kept beside it, without their companions.
  size_t keptCopies(const std::string& path) {
    // The dots and the @ of the file name are escaped to match literally, and regex_match must
    // cover the whole name, so text after the digits rules an entry out.
    const std::regex name(std::regex_replace(fileNameOf(path), std::regex(R"([.@])"), R"(\$&)") +
                          R"(\.damaged-\d+)");
    size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
      count += std::regex_match(entry.path().filename().string(), name);
    }
    return count;
  }

  // Closes the files, ruins the first page of `table` and opens the folder again.
  void damageTable(const std::string& path, const std::string& table) {
    // When its last connection closes, SQLite moves the write-ahead log into the file. Otherwise a
    // newer copy of the page in the log could hide the damage.
    LVRXDBImpl::destroyInstance();
    const int page = std::stoi(
        sqliteShell(path, "select rootpage from sqlite_master where name = '" + table + "'"));
    // SQLite numbers pages from 1, so page 5 begins at byte 4 * 4096 = 16384.
    overwrite(path, (page - 1) * kPageSize, kPageSize);
    restart();
  }
};

TEST_F(Durability, AKilledProcessLeavesWholeBatches) {
  int stored = 0;
  for (int round = 1; round <= 8; ++round) {
    LVRXDBImpl::destroyInstance();  // A connection must not cross a fork.
    int acknowledgements[2];
    ASSERT_EQ(pipe(acknowledgements), 0);
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
      restart();
      // Dies by a signal from outside, or in odd rounds by its own in the middle of a batch.
      int rowsLeft = round * kBatchSize + kBatchSize / 2;
      const auto countDown = [](void* left, int, const char*, const char*, sqlite3_int64) {
        if (--*static_cast<int*>(left) == 0) raise(SIGKILL);
      };
      if (round % 2 == 1) sqlite3_update_hook(db.getDbHandle(kMe), countDown, &rowsLeft);
      // Numbering goes on from the batches already stored, so new ones never share a seqId with
      // old ones. The sign is written after the save has answered true, which makes it a promise
      // the parent may hold the file to.
      for (int number = stored; db.saveMessageList(batch(number)); ++number) {
        if (write(acknowledgements[1], "+", 1) != 1) break;
      }
      // Reached when a save or a write fails. The normal exit makes the parent's check for SIGKILL
      // fail, and _exit keeps the child from running the test program's own shutdown.
      _exit(1);
    }
    // While the parent held this end open, read would never see the end of the pipe and the loop
    // below would hang after the child's death.
    close(acknowledgements[1]);
    int acknowledged = 0;
    for (char sign; read(acknowledgements[0], &sign, 1) == 1;) {
      if (++acknowledged == round && round % 2 == 0) kill(child, SIGKILL);
    }
    close(acknowledgements[0]);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

    restart();
    const int found = wholeBatches();
    // The child can die after a commit and before it writes the sign, so more batches than
    // acknowledged are fine and fewer are not.
    EXPECT_GE(found, stored + acknowledged);
    stored = found;
  }
}

TEST_F(Durability, AFullDiskAnswersFalseAndLosesNothing) {
  ASSERT_TRUE(db.saveMessageList(batch(0)));
  // Empties the write-ahead log, so that batch 0 takes up none of the room that the limit leaves
  // to the log.
  ASSERT_TRUE(chat().execSql("pragma wal_checkpoint(truncate)"));
  {
    const FileSizeLimit limit(100'000);
    // 40 messages of 10,000 bytes make 400,000 bytes of content, four times the limit.
    EXPECT_FALSE(db.saveMessageList(batch(1, 10'000))) << "fails at the commit";
    EXPECT_FALSE(db.saveMessageList(batch(2, 200'000))) << "fails half-way, when the cache spills";
    EXPECT_FALSE(db.saveMessage(batch(3, 200'000)[0]));
    EXPECT_TRUE(db.getMessage(kSession, "0-0"));
  }
  // SQLite does not lower this limit below the present size of the file, so 1 means that the file
  // may not grow.
  ASSERT_TRUE(chat().execSql("pragma max_page_count = 1"));  // SQLite's own "disk is full".
  EXPECT_FALSE(db.saveMessageList(batch(4, 10'000)));
  ASSERT_TRUE(chat().execSql("pragma max_page_count = 1000000"));

  EXPECT_TRUE(db.saveMessageList(batch(5)));
  EXPECT_EQ(wholeBatches(), 2);
}

TEST_F(Durability, ABusyFileIsNotTakenForDamaged) {
  ASSERT_TRUE(db.saveMessageList(batch(0)));
  // Without a timeout a locked file is reported at once instead of being waited for.
  sqlite3_busy_timeout(db.getDbHandle(kMe), 0);
  {
    sqlitedb::CSqliteDB other(chatPath(), "other");
    // Takes the write lock, which is held until other is destroyed at the closing brace. Had the
    // lock been taken for damage, the file would have been set aside and batch 0 would be missing
    // below.
    ASSERT_TRUE(other.execSql("begin immediate"));
    EXPECT_FALSE(db.saveMessage(message("m")) || db.saveMessageList(batch(1)));
  }
  EXPECT_EQ(wholeBatches(), 1);
}

TEST_F(Durability, DamageFoundAtOpeningGivesANewFileAndANewSync) {
  // The first 100 bytes are SQLite's file header; the rest of page 1 holds the root of the schema
  // table. Either one makes the file unreadable from the start.
  const std::pair<int, int> kHeader{0, 100}, kSchemaPage{100, kPageSize - 100};
  for (const auto& [offset, length] : {kHeader, kSchemaPage}) {
    SCOPED_TRACE(offset);
    ASSERT_TRUE(db.saveMessageList(batch(0)));
    directorySql("replace into UserQuarid values ('" + kMe +
                 "', 'key', 1, 1, 'src', 1, '{}', 1, 1, 1, 1, 1, 1)");
    restart();
    overwrite(chatPath(), offset, length);

    EXPECT_TRUE(db.saveMessageList(batch(1)));
    EXPECT_EQ(wholeBatches(), 1);
    EXPECT_EQ(chatSql("pragma user_version; pragma journal_mode"), "22\nwal");
    // The key and the source stay, while the numbers go back to 0 and the '{}' becomes empty: what
    // was synced into the lost file has to be fetched again.
    EXPECT_EQ(directorySql("select * from UserQuarid"), kMe + "|key|0|0|src|0||0|0|0|0|0|0");
    EXPECT_EQ(keptCopies(chatPath()), offset == 0 ? 1 : 2);
    int resets = 0;
    // The reset happened before anybody listened, so setting the listener must deliver it at once.
    chat().setResetListener([&] { ++resets; });
    EXPECT_EQ(resets, 1);
    // The listener refers to a local of this pass and must be gone before the next.
    chat().setResetListener({});
  }
}

TEST_F(Durability, DamageThatAWriteMeetsIsRepairedInTheSameRun) {
  for (const bool inList : {false, true}) {
    SCOPED_TRACE(inList);
    ASSERT_TRUE(db.saveMessageList(batch(0)));
    damageTable(chatPath(), kTable);
    sqlite3* const handle = db.getDbHandle(kMe);
    int rowsSeen = 0;
    sqlite3_update_hook(
        handle,
        [](void* seen, int, const char*, const char*, sqlite3_int64) {
          ++*static_cast<int*>(seen);
        },
        &rowsSeen);
    int resets = 0;
    chat().setResetListener([&] {
      // Another thread gets the lock only if this one has let go of it.
      std::jthread([&] { resets += chat().getVersion() == TChatDb::kVersion; });
    });
    sqlitedb::CSqliteDB reader(chatPath(), "reader");  // As the search index keeps one.

    EXPECT_FALSE(db.getMessage(kSession, "0-0"));
    EXPECT_EQ(resets, 0) << "a read repairs nothing";
    // A single save ends up in the new file and answers true. A list answers false and leaves
    // nothing behind, not even the messages around "m" that belong to an undamaged table.
    if (inList) {
      EXPECT_FALSE(db.saveMessageList({message("before", 1, kOtherShardSession), message("m"),
                                       message("after", 1, kOtherShardSession)}));
      EXPECT_EQ(db.getMaxSeqId(kOtherShardSession), 0);
    } else {
      EXPECT_TRUE(db.saveMessage(message("m")));
    }
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(keptCopies(chatPath()), inList ? 2 : 1);

    rowsSeen = 0;
    EXPECT_TRUE(db.saveMessage(message("next")));
    EXPECT_EQ(rowsSeen, 1) << "hooks survive";
    // The repair keeps the connection's handle, so code that stored the pointer can go on using
    // it.
    EXPECT_EQ(db.getDbHandle(kMe), handle);
    EXPECT_EQ(chatSql("pragma integrity_check; select group_concat(msgId) from " + kTable),
              inList ? "ok\nnext" : "ok\nm,next");
    restart();
  }
}

TEST_F(Durability, DamageInAnotherShardLetsNoSaveOverwriteTheWrongThing) {
  ASSERT_NE(kTable, "Message0") << "the shard that is searched first";
  const MessagePtr reply = message("m");
  reply->parentMsgId = "parent";
  ASSERT_TRUE(db.saveMessage(reply));
  // This is the index by which Message0 is searched for an id, so the question whether "m" lives
  // in that table can no longer be answered.
  damageTable(chatPath(), "sqlite_autoindex_Message0_1");

  // The session's own row can still be updated, and keeps its parent. Another session asking for
  // the same id is refused, so the row shows seqId 2 and not 3.
  EXPECT_TRUE(db.saveMessage(message("m", 2)));
  EXPECT_FALSE(db.saveMessage(message("m", 3, kSameShardSession)));
  EXPECT_EQ(chatSql("select sessionId, seqId, parentMsgId from " + kTable), kSession + "|2|parent");
}

TEST_F(Durability, TheDirectoryRecoversToo) {
  LVRXDBImpl::destroyInstance();
  const std::string path = dir.file("quarid.db");
  overwrite(path, 0, 100);
  restart();
  EXPECT_EQ(directorySql("pragma user_version; select count(*) from UserConfig"), "8\n0");

  damageTable(path, "UserConfig");
  // A second object on the same folder meets the damage in its insert, which must repair the file
  // and still report its one row. The copy kept here joins the one from the header damage, hence
  // two.
  TDBUserQuarid directory;
  directory.initDb(dir.path());
  EXPECT_EQ(directory.insert("UserConfig", {{"iKey", "k"}}), 1);
  EXPECT_EQ(directorySql("pragma user_version; select iKey from UserConfig"), "8\nk");
  EXPECT_EQ(keptCopies(path), 2);
}

TEST_F(Durability, EightThreadsLoseNothing) {
  constexpr int kThreads = 8;
  constexpr int kRounds = 20;
  ASSERT_TRUE(db.saveMessage(message("shared", 0)));
  chat().saveSessionList({session(kSession)}, false);
  restart();  // The threads race to open the file, too.

  const auto work = [&](int thread) {
    for (int round = 0; round < kRounds; ++round) {
      // Gives each save its own number from 1 to 160; the last is 19 * 8 + 7 + 1 = 160.
      const int position = round * kThreads + thread + 1;
      const std::string id = std::to_string(position);
      EXPECT_TRUE(db.saveMessage(message(id, position)));
      EXPECT_TRUE(db.saveMessageList({message(id + "a", 0), message(id + "b", 0)}));
      // Every thread adds its own key to one shared ext. If reading and writing back were not one
      // step, keys would be lost and fewer than 160 would remain.
      EXPECT_TRUE(db.mergeMessageExt(kSession, "shared", "{\"" + id + "\":1}"));
      EXPECT_FALSE(db.updateMessage(message("absent"))) << "another thread's count of changes";
      EXPECT_GE(db.getMaxSeqId(kSession), position);
    }
  };
  {
    std::vector<std::jthread> threads;
    for (int thread = 0; thread < kThreads; ++thread) threads.emplace_back(work, thread);
  }
  EXPECT_EQ(parseJsonOrNull(db.getMessage(kSession, "shared")->ext).size(), kThreads * kRounds);
  // 160 rounds of three messages and the shared one make 481. The "a" and "b" messages have seqId
  // 0 and so never become the session's last.
  EXPECT_EQ(chatSql("select count(*) from " + kTable + "; select lastMsgId from Session"),
            "481\n160");
}

}  // namespace
}  // namespace lvrx::test
