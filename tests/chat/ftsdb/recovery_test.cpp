/*
 * Checks that the search index recovers from a lost, damaged or outdated file and from commits it
 * has not taken up yet. The chat database is the source: whatever happens to the index file, the
 * right rows must be found again from there. Most tests do their harm in the callback of reopen(),
 * while the files are closed, and then search. Some damage shows only in use, so a search or a
 * write may have to meet it before the result counts.
 */
#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "indextest.h"

namespace lvrx {
namespace {

// SQLite's default page size, on which the offsets below rest.
constexpr int kPageSize = 4096;
const std::string kBob = "bob@example.com";

void overwrite(const std::string& path, int64_t offset, size_t size) {
  // Opened for reading too, because writing alone would empty the file first.
  std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
  file.seekp(offset) << std::string(size, 'x');
}

// Starts with three indexed rows of different kinds, a message, a card and a group member, which
// all contain "word".
class IndexRecovery : public test::IndexTest {
 protected:
  IndexRecovery() {
    rows->text(kBob, "message", "word");
    rows->card(7, "word");
    rows->member("d.one@example.com", "member", "word");
    index->drain();
  }

  void indexSql(const std::string& sql) { test::sqliteShell(indexPath(), sql); }

  static void spoilTable(const std::string& path, const std::string& table) {
    // Page numbers count from 1, so page n starts at (n - 1) * 4096. With its root page
    // overwritten a table can no longer be read.
    const int page = std::stoi(
        test::sqliteShell(path, "select rootpage from sqlite_master where name = '" + table + "'"));
    overwrite(path, (page - 1) * kPageSize, kPageSize);
  }

  // The sub ids that a complete index gives for "word".
  const Ids kAll{"7", "member", "message"};
};

TEST_F(IndexRecovery, RebuildsAFileThatIsMissingOrDamaged) {
  const std::string path = indexPath();
  // The schema case starts at byte 100, behind SQLite's file header, so the file still looks like
  // a database. Each harm meets the index that was repaired after the one before.
  const std::pair<const char*, std::function<void()>> kHarms[] = {
      {"deleted", [&] { removeFile(path); }},
      {"no database", [&] { writeFile(path, std::string(10'000, 'x')); }},
      {"cut short", [&] { std::filesystem::resize_file(path, 2 * kPageSize); }},
      {"schema", [&] { overwrite(path, 100, kPageSize - 100); }},
      {"rows", [&] { spoilTable(path, "Relation_content"); }},
      {"tokens", [&] { spoilTable(path, "Relation_data"); }},
      {"keys", [&] { spoilTable(path, "RelationKey"); }},
      {"settings", [&] { indexSql("update Relation_config set v = 99"); }},
      {"no keys", [&] { indexSql("drop table RelationKey"); }},
      {"unfinished rebuild",
       [&] { indexSql("delete from Relation_content; insert into DueRebuild values (-1)"); }},
  };
  for (const auto& [what, harm] : kHarms) {
    SCOPED_TRACE(what);
    reopen(harm);
    // Some damage shows only when a search or a write meets it.
    FtsRelationList ignored;
    // May fail on a damaged file, so the result is not checked; the point is that the damage is
    // met.
    index->search("word", kFtsAnyKind, ignored);
    // Writes the same card again: a commit for the indexer to work on that must not add a second
    // "7".
    rows->card(7, "word");
    EXPECT_EQ(find("word"), kAll);
    expectSound();
  }
  // The index is made again from the chat database: a copy would only repeat its texts.
  for (const auto& entry :
       std::filesystem::directory_iterator(std::filesystem::path(path).parent_path())) {
    EXPECT_EQ(entry.path().string().find(".damaged-"), std::string::npos) << entry.path();
  }
}

TEST_F(IndexRecovery, UpgradesOnceAndOtherwiseKeepsTheFile) {
  EXPECT_EQ(test::sqliteShell(indexPath(), "pragma user_version"), "0");
  // The emptied index is the marker: whatever is found after the reopen was put there by the
  // upgrade.
  ASSERT_TRUE(index->deleteRelationsByType(kFtsAnyKind));
  reopen();
  EXPECT_EQ(test::sqliteShell(indexPath(), "pragma user_version"), "1");
  // The upgrade brings back the group member alone, not the card or the message.
  EXPECT_EQ(find("word"), Ids{"member"});

  ASSERT_TRUE(index->deleteRelationsByType(kFtsAnyKind));
  reopen();
  // Still empty, so the upgrade did not run again and the file was not rebuilt.
  EXPECT_EQ(find("word"), Ids{});
}

TEST_F(IndexRecovery, CatchesUpWithWritesBeforeItOpenedAndWithAnEmptiedChatDatabase) {
  // The message goes while no index is open to follow it.
  reopen([&] { ASSERT_TRUE(db.deleteMessage(kMe + ":" + kBob, "message", true)); });
  EXPECT_EQ(find("word"), (Ids{"7", "member"}));

  reopen([&] { spoilTable(chatPath(), "BizCard"); });
  rows->card(8, "word");
  // The chat database had to start anew, so rows known from the old one must leave the index.
  EXPECT_EQ(find("word"), Ids{"8"});
  expectEqualToFreshIndex();
}

TEST_F(IndexRecovery, CatchesUpWithCommitsThatWereStillWaitingAtTheEnd) {
  reopen();  // The upgrade's rebuild is out of the way.
  test::TempDir snapshot;
  {
    // The files as a process leaves them that is killed while the worker cannot write.
    sqlitedb::CSqliteDB blocker(indexPath(), "");
    // Holds the write lock of the index file, so the two commits below reach the chat database but
    // not the index. The lock ends with `blocker` at the close of the block.
    ASSERT_EQ(blocker.exec("begin immediate"), 0);
    ASSERT_TRUE(db.deleteMessage(kMe + ":" + kBob, "message", true));
    rows->text(kBob, "last", "word");
    std::filesystem::copy(dir.path(), snapshot.path());
  }
  // The live index may have caught up since the lock went; putting the snapshot back undoes that.
  reopen([&] {
    std::filesystem::copy(snapshot.path(), dir.path(),
                          std::filesystem::copy_options::overwrite_existing |
                              std::filesystem::copy_options::recursive);
  });
  EXPECT_EQ(find("word"), (Ids{"7", "last", "member"}));
}

TEST_F(IndexRecovery, RepeatsAFailedRebuildWithTheNextCommit) {
  // Makes the rebuild fail when it is due to be noted, as the index opens.
  indexSql(
      "create trigger refuse before insert on DueRebuild begin select raise(abort, 'no'); end");
  reopen([&] { ASSERT_TRUE(db.deleteMessage(kMe + ":" + kBob, "message", true)); });
  indexSql("drop trigger refuse");
  rows->card(8, "word");
  // "message" was deleted before the index opened. Had the next commit added just its own card,
  // the stale row would still be found.
  EXPECT_EQ(find("word"), (Ids{"7", "8", "member"}));
}

// Whatever a link leads to is never written, nor kept behind a link that another program would
// follow; a directory may hold what nobody can make again.
TEST_F(IndexRecovery, SetsAsideWhatIsNoFileAndBuildsAnew) {
  namespace fs = std::filesystem;
  const test::TempDir elsewhere;
  const std::string outside = elsewhere.write("letter", "not the index's");
  const std::pair<const char*, std::function<void()>> kHarms[] = {
      {"a directory", [&] { fs::create_directory(indexPath()); }},
      {"a link", [&] { fs::create_symlink(outside, indexPath()); }},
      {"a link for its log", [&] { fs::create_symlink(outside, indexPath() + "-wal"); }},
  };
  for (const auto& [what, harm] : kHarms) {
    SCOPED_TRACE(what);
    reopen([&, &place = harm] {
      // The last round left a working index here, which has to go before a directory or link can
      // take its name.
      fs::remove_all(indexPath());
      fs::remove(indexPath() + "-wal");
      place();
    });
    rows->card(8, "word");
    EXPECT_EQ(find("word"), (Ids{"7", "8", "member", "message"}));
    // Writing through the link would have changed this file.
    EXPECT_EQ(elsewhere.read("letter"), "not the index's");
  }
  int directories = 0;
  int links = 0;
  for (const auto& entry : fs::directory_iterator(fs::path(indexPath()).parent_path())) {
    if (entry.path().string().find(".damaged-") == std::string::npos) continue;
    // is_directory() follows links, so links are ruled out separately.
    directories += entry.is_directory() && !entry.is_symlink();
    links += entry.is_symlink() && fs::read_symlink(entry.path()) == outside;
  }
  // The directory is kept under another name, the links are not.
  EXPECT_EQ(directories, 1);
  EXPECT_EQ(links, 0);
}

TEST_F(IndexRecovery, SearchesRunDuringWritesAndRecoveries) {
  std::atomic<bool> done = false;
  // Results are ignored because a search may meet the index while it is damaged; these threads are
  // there to overlap with writes and repairs.
  const auto searchAll = [&] {
    while (!done) {
      FtsRelationList relations;
      FtsRecordList records;
      index->search("word", kFtsAnyKind, relations);
      index->querySessions("word", records);
      index->queryGroups("word", records);
      std::this_thread::yield();
    }
  };
  std::thread searchers[] = {std::thread(searchAll), std::thread(searchAll)};

  sqlitedb::CSqliteDB vandal(indexPath(), "");
  Ids expected = kAll;
  for (int i = 0; i < 200; ++i) {
    // insert() returns the place of the new id, so the id is noted and written in one step.
    rows->text(kBob, *expected.insert("m" + std::to_string(i)), "word");
    // Harm is done at 0, 40, 80, 120 and 160, five times in all.
    if (i % 40 != 0) continue;
    // Lets the index take up the rows so far, so that the delete below really removes them.
    index->drain();
    vandal.exec("delete from Relation_content");
  }
  // Must be set before the joins, or the searchers would never end.
  done = true;
  for (std::thread& searcher : searchers) searcher.join();

  FtsRelationList ignored;
  // Meets any damage that is still unnoticed, so that the next search sees the repaired index.
  index->search("word", kFtsAnyKind, ignored);
  EXPECT_EQ(find("word"), expected);
  expectSound();
}

}  // namespace
}  // namespace lvrx
