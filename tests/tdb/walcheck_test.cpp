#include "tdb/walcheck.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

#include "common/files.h"
#include "support/tempdir.h"
#include "tdb/csqlitedb.h"

namespace sqlitedb {
namespace {

constexpr size_t kPageSize = 4096;
constexpr size_t kHeaderSize = 32;
constexpr size_t kFrameHeaderSize = 24;
constexpr size_t kFrameSize = kFrameHeaderSize + kPageSize;
constexpr size_t kFirstFrameData = kHeaderSize + kFrameHeaderSize;

// Read whole, and in pieces that split headers and frames, a log gives one answer.
bool isSound(std::string_view log) {
  constexpr size_t kPiece = 1000;
  WriteAheadLogCheck check(log.size());
  for (size_t at = 0; at < log.size(); at += kPiece) check.feed(log.substr(at, kPiece));
  const bool whole = isSoundWriteAheadLog(log);
  EXPECT_EQ(check.sound(), whole) << log.size();
  return whole;
}

std::string frameHeader(const std::string& log, size_t frame) {
  return log.substr(kHeaderSize + frame * kFrameSize, kFrameHeaderSize);
}

// A database in write-ahead mode whose log SQLite never folds back on its own.
class Logged {
 public:
  explicit Logged(const std::string& path) : path_(path) {
    sqlite3_open(path.c_str(), &handle_);
    run("pragma journal_mode=wal; pragma wal_autocheckpoint=0; create table t(x)");
  }
  ~Logged() { sqlite3_close(handle_); }

  void run(const std::string& sql) { ASSERT_EQ(sqlite3_exec(handle_, sql.c_str(), {}, {}, {}), 0); }
  void insertRows(int count) {
    for (int i = 0; i < count; ++i) run("insert into t values (randomblob(3000))");
  }
  std::string log(const lvrx::test::TempDir& folder) const { return folder.read("db-wal"); }

 private:
  std::string path_;
  sqlite3* handle_ = nullptr;
};

TEST(WriteAheadLog, SoundLogsPassAndDamagedOnesDoNot) {
  const lvrx::test::TempDir folder;
  Logged db(folder.file("db"));
  db.insertRows(5);
  const std::string log = db.log(folder);
  ASSERT_GT(log.size(), 4 * kPageSize);
  EXPECT_TRUE(isSound(log));
  EXPECT_TRUE(isSound(""));

  std::string flipped = log;
  flipped[log.size() / 2] ^= 0x1;
  std::string headZeroed = log;
  headZeroed.replace(0, 100, 100, '\0');
  std::string saltsDamaged = log;
  saltsDamaged[kHeaderSize + 8] ^= 0x1;
  std::string dataZeroed = log;
  dataZeroed.replace(kFirstFrameData, kPageSize, kPageSize, '\0');
  for (const auto& [why, damaged] : {std::pair{"a flipped bit", flipped},
                                     {"the head zeroed", headZeroed},
                                     {"a page zeroed", dataZeroed},
                                     {"the salts of a frame", saltsDamaged},
                                     {"cut in half", log.substr(0, log.size() / 2)},
                                     {"cut inside the header", log.substr(0, 20)}}) {
    EXPECT_FALSE(isSound(damaged)) << why;
  }
  // A process killed while it wrote the next frame: between its header and its page, or where the
  // system stopped the write, at the end of a page of the file. SQLite drops the torn frame and
  // keeps every commit before it.
  const size_t frames = (log.size() - kHeaderSize) / kFrameSize;
  const std::string next = frameHeader(log, frames - 1) + std::string(kPageSize, 'x');
  const size_t toPageEnd = kPageSize - log.size() % kPageSize;
  ASSERT_NE(toPageEnd, kFrameHeaderSize);
  for (const size_t torn : {kFrameHeaderSize, toPageEnd})
    EXPECT_TRUE(isSound(log + next.substr(0, torn))) << torn;
  EXPECT_FALSE(isSound(log + next.substr(0, toPageEnd + 1)));
  // A torn end does not hide damage before it.
  EXPECT_FALSE(isSound(flipped + next.substr(0, toPageEnd)));
}

// After a checkpoint SQLite writes the log again from its start under new salts, and the frames of
// the earlier generation stay behind the new ones.
TEST(WriteAheadLog, FramesOfAnEarlierGenerationAreNoDamage) {
  const lvrx::test::TempDir folder;
  Logged db(folder.file("db"));
  db.insertRows(8);
  db.run("pragma wal_checkpoint(restart)");
  db.insertRows(1);
  const std::string log = db.log(folder);
  EXPECT_TRUE(isSound(log));

  std::string flippedNew = log;
  flippedNew[kFirstFrameData + 10] ^= 0x1;
  EXPECT_FALSE(isSound(flippedNew));

  // The header of a new frame written over the first of the earlier generation, but not its page.
  size_t newer = 0;
  while (frameHeader(log, newer).substr(8, 8) == log.substr(16, 8)) ++newer;
  ASSERT_GT(newer, 0U);
  std::string torn = log;
  torn.replace(kHeaderSize + newer * kFrameSize, kFrameHeaderSize, frameHeader(log, newer - 1));
  EXPECT_TRUE(isSound(torn));
}

// A transaction bigger than the page cache spills frames into the log; when it is rolled back,
// the next transaction writes over the first of them and the rest stay behind, never committed.
TEST(WriteAheadLog, FramesOfARolledBackTransactionAreNoDamage) {
  const lvrx::test::TempDir folder;
  Logged db(folder.file("db"));
  db.insertRows(2);
  db.run("pragma cache_size=5; begin");
  db.insertRows(100);
  db.run("rollback");
  db.insertRows(1);
  const std::string log = db.log(folder);
  ASSERT_GT(log.size(), 50 * kFrameSize);
  EXPECT_TRUE(isSound(log));

  std::string flipped = log;
  flipped[kFirstFrameData + 10] ^= 0x1;
  EXPECT_FALSE(isSound(flipped));
}

}  // namespace
}  // namespace sqlitedb

namespace sqlitedb {
namespace {

// A large delete leaves the log long only until the next write starts it over.
TEST(WriteAheadLog, ALongLogIsCutBackOnceItStartsOver) {
  const lvrx::test::TempDir folder;
  const std::string path = folder.file("db");
  CSqliteDB db(path, {});
  ASSERT_TRUE(db.execSql("create table t(x)"));
  ASSERT_TRUE(db.execSql("begin"));
  for (int row = 0; row < 600; ++row)
    ASSERT_TRUE(db.execSql("insert into t values (randomblob(50000))"));
  ASSERT_TRUE(db.execSql("commit"));
  ASSERT_TRUE(db.execSql("delete from t"));
  ASSERT_GT(lvrx::fileSize(path + "-wal"), 16 << 20);
  ASSERT_TRUE(db.execSql("pragma wal_checkpoint"));
  ASSERT_TRUE(db.execSql("insert into t values (1)"));
  EXPECT_LE(lvrx::fileSize(path + "-wal"), 8 << 20);
  // SQLite cuts it to the limit, not to a whole frame: what a kill now leaves is a sound log.
  EXPECT_TRUE(isSound(folder.read("db-wal")));
}

}  // namespace
}  // namespace sqlitedb
