/*
 * Checks the table base and the connection below it on SQLite files in temporary folders. `Notes`
 * supplies a schema of one table and makes opening and closing callable; the TableBase tests use
 * it for values, failures, nested queries, transactions and the JSON object in the "ext" column.
 * The Connection tests work on CSqliteDB directly, for its page cache, settings, schema queries
 * and column types. Each test has a folder of its own, so no rows carry over.
 */
#include "tdb/cqzdbbase.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <thread>

#include "common/text.h"
#include "support/tempdir.h"

namespace sqlitedb {
namespace {

using testing::ElementsAre;
using testing::Pair;

class Notes final : public CQZDBBase {
 public:
  using CQZDBBase::closeDb;
  using CQZDBBase::openDb;

  // True only when exactly one row went in; an id that exists or a closed database gives false.
  bool add(int id) { return insert("Note", {{"id", id}}) == 1; }
  int count() { return getRecordCount("Note", {}); }
  std::string ext() { return queryValue<std::string>("select ext from Note").value_or("none"); }

 private:
  bool createTable() override {
    return execSchemaSql("create table if not exists Note(id integer primary key, ext text)");
  }
};

class TableBase : public testing::Test {
 protected:
  TableBase() { EXPECT_TRUE(db.openDb(dir.file("notes.db"), "notes", 3)); }

  // Declared before `db`, so that `db` is destroyed first and the folder is deleted after it.
  lvrx::test::TempDir dir;
  Notes db;
};

TEST_F(TableBase, KeepsEveryByteOfAValue) {
  // The explicit length keeps the zero byte inside the first text; handling it as a C string would
  // cut it to "a". All texts replace the same row, so `ext` has one row to read.
  for (const std::string& text :
       {std::string("a\0b", 3), std::string(), std::string("'\"?%你好")}) {
    ASSERT_EQ(db.replace("Note", {{"id", INT64_MAX}, {"ext", text}}), 1);
    EXPECT_EQ(db.ext(), text);
    EXPECT_TRUE(db.hasRows({"select 1 from Note where ext = ? and id = ?", text, INT64_MAX}));
  }
}

// A statement that takes no parameters gets each value as a literal that means the same as the
// bound value, whatever the text holds; what cannot be made so is refused.
TEST_F(TableBase, InlinesValuesAsTheLiteralsOfWhatIsBound) {
  for (const std::string& text : {std::string(), std::string("'\"?%你好'); drop table Note; --")}) {
    ASSERT_EQ(db.replace("Note", {{"id", INT64_MIN}, {"ext", text}}), 1);
    // Only the three bare question marks are parameters; the two in quotes are text and must stay.
    // The digits of INT64_MIN without the sign do not fit 64 bits, so `typeof` shows that the
    // literal was still read as an integer and not as a floating-point number.
    const std::optional<std::string> query = inlined(
        {"select 1 from Note where ext = ? and id = ? and typeof(?) = 'integer' and '?' = '?'",
         text, INT64_MIN, INT64_MIN});
    ASSERT_TRUE(query) << text;
    EXPECT_TRUE(db.hasRows(*query)) << *query;
  }
  EXPECT_EQ(inlined(Sql("select ?, ?", std::vector<ColumnValue>{ColumnValue(), 0.5})),
            "select NULL, 0.5");
  // In order: too few values, too many values, a numbered parameter, and a text with a zero byte.
  const Sql kRefused[] = {{"select ?, ?", 1},
                          {"select ?", 1, 2},
                          {"select ?1", 1},
                          {"select ?", std::string("a\0b", 3)}};
  for (const Sql& refused : kRefused) EXPECT_FALSE(inlined(refused)) << refused.text();
}

TEST_F(TableBase, TellsFailureFromNoRow) {
  ASSERT_TRUE(db.add(1) && db.add(7));
  EXPECT_FALSE(db.add(1));
  // 0 says that the statement ran and matched nothing; -1 says that it failed, or that there was
  // no column to set.
  EXPECT_EQ(db.update("Note", {{"ext", "x"}}, {"where id = ?", 2}), 0);
  EXPECT_EQ(db.update("Missing", {{"ext", "x"}}, {}), -1);
  EXPECT_EQ(db.update("Note", {}, {}), -1);
  EXPECT_FALSE(db.execSql(""));
  EXPECT_FALSE(db.execQuerySql("select * from Missing"));
  EXPECT_EQ(db.getMaxValue("Note", "id", {}), 7);
  EXPECT_EQ(db.deleteRows("Note", {"where id > ?", 100}), 0);
  EXPECT_THAT(db.getTable("select * from Note limit 1"),
              ElementsAre(ElementsAre(Pair("ext", ""), Pair("id", "1"))));

  // The second row overflows, which must not pass for the end of the rows.
  std::vector<int> ids;
  // For id 1 the sum is INT64_MIN + 6, whose absolute value fits. For id 7 it is INT64_MIN itself,
  // whose absolute value does not, and SQLite reports an error. The row already read must not
  // reach `ids` either.
  const Sql failing("select abs(? - id) from Note order by id", INT64_MIN + 7);
  EXPECT_FALSE(db.queryList(
      failing, [](const Row& row) { return row.getInt(0); }, ids));
  EXPECT_TRUE(ids.empty());

  db.closeDb();
  EXPECT_FALSE(db.add(2));
  EXPECT_FALSE(db.forEachRow("select 1", [](const Row&) {}));
  EXPECT_FALSE(db.beginTransaction().commit());
}

TEST_F(TableBase, RunsTheSameQueryInsideItself) {
  ASSERT_TRUE(db.add(1) && db.add(2));
  int pairs = 0;
  // Two outer rows times two inner rows make 4. If both loops stepped one shared prepared
  // statement, the inner one would upset the outer one's position.
  db.forEachRow("select id from Note", [&](const Row&) {
    db.forEachRow("select id from Note", [&](const Row&) { ++pairs; });
  });
  EXPECT_EQ(pairs, 4);
}

TEST_F(TableBase, CommitsAGroupWholeOrNotAtAll) {
  // The second 1 breaks the primary key, so the result is false, while 1 and 2 stay.
  EXPECT_FALSE(db.writeEach(std::vector{1, 1, 2}, [&](int id) { return db.add(id); }));
  EXPECT_EQ(db.count(), 2) << "a failed item does not stop the others";

  {
    // An inner transaction that ends without a commit spoils the outer one: its commit fails and
    // row 3 is gone, as the list at the end shows.
    Transaction outer = db.beginTransaction();
    db.add(3);
    { Transaction abandoned = db.beginTransaction(); }
    EXPECT_FALSE(outer.commit());
  }
  {
    Transaction lost = db.beginTransaction();
    db.add(4);
    // Id 1 exists, so this conflict makes SQLite roll back the whole transaction, row 4 included,
    // while `lost` is still in scope.
    EXPECT_FALSE(db.execSql("insert or rollback into Note(id) values (1)"));
    EXPECT_FALSE(db.add(5)) << "it would be committed alone";
    EXPECT_FALSE(lost.commit());
  }
  // A commit hook that returns non-zero turns the commit into a rollback, so row 6 is lost
  // although its insert succeeded. The hook has to go before row 7 is added, which shows that the
  // connection still works.
  sqlite3_commit_hook(
      db.getHandle(), [](void*) { return 1; }, nullptr);
  EXPECT_FALSE(db.writeEach(std::vector{6}, [&](int id) { return db.add(id); }));
  sqlite3_commit_hook(db.getHandle(), nullptr, nullptr);

  EXPECT_TRUE(db.add(7));
  EXPECT_EQ(db.queryValue<std::string>("select group_concat(id) from Note"), "1,2,7");
}

TEST_F(TableBase, KeepsAnotherThreadsWriteOutOfATransaction) {
  // Declared outside the block, so that it is joined after the transaction has ended; joined
  // inside, it could wait for ever for a write that the transaction holds up.
  std::jthread other;
  {
    Transaction abandoned = db.beginTransaction();
    other = std::jthread([&] { db.add(0); });
    for (int id = 1; id < 1000; ++id) db.add(id);
  }
  other.join();
  // Rows 1 to 999 are rolled back and row 0 stays. Had the other thread's insert slipped into the
  // transaction, the count would be 0.
  EXPECT_EQ(db.count(), 1);
}

TEST_F(TableBase, EditsTheExtObject) {
  const Sql row("where id = ?", 1);
  EXPECT_TRUE(db.mergeExt("Note", row, "{}")) << "no row is no failure";
  EXPECT_FALSE(db.mergeExt("Missing", row, "{}"));

  ASSERT_TRUE(db.add(1));
  EXPECT_FALSE(db.removeExtKey("Note", row, "a"));
  // With no object there yet, the text is stored just as given. The next merge overwrites "a",
  // keeps "b" and writes the object out again in the indented style.
  EXPECT_TRUE(db.mergeExt("Note", row, R"({"a":0,"b":2})"));
  EXPECT_EQ(db.ext(), R"({"a":0,"b":2})");
  EXPECT_TRUE(db.mergeExt("Note", row, R"({"a":1})"));
  // An array is no object to merge: the call still succeeds, and the column keeps what it had.
  EXPECT_TRUE(db.mergeExt("Note", row, "[3]"));
  EXPECT_EQ(db.ext(), "{\n\t\"a\" : 1,\n\t\"b\" : 2\n}\n");
  EXPECT_TRUE(db.removeExtKey("Note", row, "a") && db.removeExtKey("Note", row, "b"));
  EXPECT_EQ(db.ext(), "{}\n");

  // In a column that holds an array there is no key to remove, but setting a key replaces the
  // array with a new object. The value "1" is stored as a string.
  db.update("Note", {{"ext", "[1]"}}, row);
  EXPECT_FALSE(db.removeExtKey("Note", row, "k"));
  EXPECT_TRUE(db.updateExtColumn("Note", row, "k", "1"));
  EXPECT_EQ(db.ext(), "{\n\t\"k\" : \"1\"\n}\n");
}

// A huge row's pages would otherwise stay in the cache up to its bound once the row is written
// or read; ordinary rows keep theirs.
TEST(Connection, DropsItsCachedPagesAfterAHugeValueOnly) {
  const lvrx::test::TempDir dir;
  CSqliteDB db(dir.file("a.db"), "a");
  const auto cacheUsed = [&] {
    int used = 0;
    int highest = 0;
    sqlite3_db_status(db.getHandle(), SQLITE_DBSTATUS_CACHE_USED, &used, &highest, 0);
    return used;
  };
  ASSERT_TRUE(db.execSql("create table Note(id integer primary key, ext text)"));
  for (int id = 0; id < 300; ++id) {
    ASSERT_TRUE(db.execSql({"insert into Note values(?, ?)", id, std::string(1000, 'n')}));
  }
  const int afterSmallRows = cacheUsed();
  // The rows hold 300,000 bytes of text, so more than 204,800 bytes in use shows that ordinary
  // pages do stay cached.
  EXPECT_GT(afterSmallRows, 200 * 1024);

  const std::string huge(4 << 20, 'h');
  ASSERT_TRUE(db.execSql({"insert into Note values(?, ?)", 1000, huge}));
  // Falling below a quarter means that the pages of the small rows went too, not just those of the
  // 4 MiB value.
  EXPECT_LT(cacheUsed(), afterSmallRows / 4);

  ASSERT_EQ(db.execQuerySql({"select ext from Note where id = ?", 7})->step(),
            CSqliteDBStatement::kRow);
  const int afterSmallRead = cacheUsed();
  EXPECT_GT(afterSmallRead, 0);
  {
    // The pages are still held while this statement lives; the drop is expected once it is
    // released at the end of the block.
    const CQIPtr read = db.execQuerySql({"select ext from Note where id = ?", 1000});
    ASSERT_EQ(read->step(), CSqliteDBStatement::kRow);
    EXPECT_EQ(read->getText(0), huge);
    EXPECT_GT(cacheUsed(), afterSmallRead);
  }
  EXPECT_LE(cacheUsed(), afterSmallRead);
}

TEST(Connection, OpensWithItsSettingsAndDescribesItsSchema) {
  const lvrx::test::TempDir dir;
  // The missing parent folder is not created, so opening fails.
  EXPECT_FALSE(CSqliteDB(dir.file("missing/a.db"), "a").isOpen());

  CSqliteDB db(dir.file("a.db"), "a");
  const CQIPtr settings = db.execQuerySql(
      "select journal_mode || synchronous || secure_delete"
      " from pragma_journal_mode, pragma_synchronous, pragma_secure_delete");
  ASSERT_EQ(settings->step(), CSqliteDBStatement::kRow);
  // Write-ahead logging, then synchronous 1 (NORMAL), then secure_delete 1 (on).
  EXPECT_EQ(settings->getText(0), "wal11");
  settings->reset();

  bool anyTable = false;
  // The return value tells whether listing worked, `anyTable` whether there was a table; a new
  // file gives true and false.
  EXPECT_TRUE(db.listTables(anyTable) && !anyTable);
  ASSERT_TRUE(db.execSql("create table Note(title text unique); create view Titles as select 1"));
  EXPECT_TRUE(db.listTables(anyTable) && anyTable);
  EXPECT_TRUE(db.isTableExist("NOTE") && db.isViewExist("titles") &&
              db.isColumnExist("Note", "TITLE"));
  EXPECT_FALSE(db.isIndexExist("Note") || db.isColumnExist("Note", "body") ||
               db.isValidSql("selec"));
  // The index that SQLite makes for `unique` has no SQL text, so its line ends right after the
  // last bar.
  EXPECT_THAT(db.dumpSchema(), testing::StartsWith("index|sqlite_autoindex_Note_1|Note|\ntable|"));

  // The quote in the file name would end an SQL literal if it were put in unescaped.
  EXPECT_TRUE(db.attachDatabase(dir.file("it's.db"), "other"));
  EXPECT_TRUE(db.execSql("create table other.Note(a)"));
  EXPECT_TRUE(db.detachDatabase("other"));
  EXPECT_FALSE(db.detachDatabase("other"));
}

TEST(Connection, DeclaresNumericColumnsAsTextKeepingEverythingElse) {
  // SQLite gives a column declared "string" numeric affinity, just as it does NUMERIC. The cases
  // vary how "b" is written and where it stands, and include columns that must stay as they are:
  // "c string" because it is not asked for, "b blob" because it is not numeric.
  const struct {
    std::string create;  // Of a table T that has a column "a" and, if it is to change, "b".
    std::string types;   // Of all columns afterwards.
  } kCases[] = {
      {"create table T(a text, b string, c int)", "text text int"},
      {"create table T(a text, 'b' string default 1 not null, [c] int)", "text text int"},
      {"create table T(a text, b NUMERIC(10, 2), c int, primary key(a, b))", "text text int"},
      {"create table T(a text, c string); alter table T add b string", "text string text"},
      {"create table T(a text, primary key(a)); alter table T add b string", "text text"},
      {"create table T(b int, a string)", "text string"},
      {"create table T(a string, b text)", "string text"},
      {"create table T(a, b blob)", " blob"},
      {"create table T(\"b, string\" int, a text, b real)", "int text text"},
  };
  for (const auto& [create, types] : kCases) {
    SCOPED_TRACE(create);
    const lvrx::test::TempDir dir;
    CSqliteDB db(dir.file("a.db"), "a");
    ASSERT_TRUE(db.execSql(create + "; create index T_a on T(a); insert into T(a) values ('x')"));
    {
      Transaction transaction(db);
      // Both spellings name the same column, as SQLite ignores case in names.
      ASSERT_TRUE(db.declareAsText("T", {"b", "B"}));
      ASSERT_TRUE(transaction.commit());
    }
    CQIPtr row = db.execQuerySql(
        "select group_concat(type, ' '), (select count(*) from T), (select count(*) from"
        " sqlite_master where name = 'T_a') from pragma_table_info('T')");
    ASSERT_EQ(row->step(), CSqliteDBStatement::kRow);
    // The "11" is one row and one index T_a: both must outlive the change of type.
    EXPECT_EQ(lvrx::toLower(row->getText(0) + "|" + row->getText(1) + row->getText(2)),
              types + "|11");
    row.reset();
    // Only the cases with two text columns side by side go on. With numeric affinity '007' would
    // be stored as the number 7; as text it keeps its zeros.
    if (types.find("text text") == std::string::npos) continue;
    ASSERT_TRUE(db.execSql("update T set b = '007'"));
    row = db.execQuerySql("select b, typeof(b) from T");
    ASSERT_EQ(row->step(), CSqliteDBStatement::kRow);
    EXPECT_EQ(row->getText(0) + row->getText(1), "007text");
  }
}

}  // namespace
}  // namespace sqlitedb
