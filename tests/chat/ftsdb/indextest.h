#pragma once

#include <gmock/gmock.h>

#include <optional>
#include <set>

#include "chat/ftsdb/qztoken.h"
#include "chat/ftsdb/tftshandle.h"
#include "common/files.h"
#include "support/searchablerows.h"
#include "support/testdb.h"

namespace lvrx::test {

// One account's chat database with its index.
class IndexTest : public DbTest {
 protected:
  using Ids = std::multiset<std::string>;

  IndexTest() { reopen(); }

  TChatDb& chat() { return *db.getChatDb(kMe); }
  std::string indexPath() const { return dir.file("fts_" + kMe + ".sqlite"); }

  // Starts as a new process would. `meanwhile` runs while all files are closed.
  void reopen(const std::function<void()>& meanwhile = [] {}) {
    index.reset();
    restart();
    meanwhile();
    rows.emplace(chat(), kMe);
    index.emplace(kMe, dir.path(), chat());
    index->drain();
  }

  // The `subId`s that a search finds once the indexer has caught up.
  Ids find(const std::string& text, int32_t mask = kFtsAnyKind) {
    index->drain();
    FtsRelationList found;
    EXPECT_TRUE(index->search(text, mask, found));
    Ids ids;
    for (const auto& row : found) ids.insert(row->subId);
    return ids;
  }

  // The sqlite3 program lacks the tokenizer, but can read the table that holds the rows.
  std::string dump() {
    index->drain();
    return sqliteShell(indexPath(),
                       "select c0, c1, c2, c3, c4, c5, c6, c7, c8, c9, c10, c11"
                       " from Relation_content order by 1, 2, 3");
  }

  void expectSound() {
    index->drain();
    sqlitedb::CSqliteDB second(indexPath(), "");
    ASSERT_TRUE(registerQztoken(second.getHandle()));
    EXPECT_EQ(second.exec("insert into Relation(Relation) values ('integrity-check')"), 0);
    EXPECT_EQ(sqliteShell(indexPath(), "select * from RelationKey order by id"),
              sqliteShell(indexPath(), "select c2, c0, c1, id from Relation_content order by id"));
  }

  void expectEqualToFreshIndex() {
    expectSound();
    const std::string kept = dump();
    reopen([&] { ASSERT_TRUE(removeFile(indexPath())); });
    EXPECT_EQ(dump(), kept);
  }

  std::optional<SearchableRows> rows;
  std::optional<TFtsHandle> index;
};

}  // namespace lvrx::test
