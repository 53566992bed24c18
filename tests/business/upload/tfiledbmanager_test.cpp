/*
 * Checks the database of upload URLs and avatar hosts through its own calls, and its file through
 * the sqlite3 tool. Calls are refused until init() has opened a folder.
 */
#include "business/upload/tfiledbmanager.h"

#include <gtest/gtest.h>

#include "support/command.h"
#include "support/tempdir.h"

namespace lvrx {
namespace {

TEST(FileDb, KeepsUrlsAndHostsInItsFile) {
  const test::TempDir folder;
  TFileDBManagerImpl db;
  EXPECT_FALSE(db.putUrl("s", "u"));
  EXPECT_FALSE(db.putAvatarHost("a@d", "too early"));
  ASSERT_TRUE(db.init(folder.path()));

  // The quote in "it's" would break a statement that pasted the key in unescaped.
  EXPECT_TRUE(db.putUrls({{"it's", "u1"}, {"s2", "old"}}));
  EXPECT_TRUE(db.putUrl("s2", "u2"));
  EXPECT_FALSE(db.putUrl("s2", ""));
  TFileDBManager::Pairs found;
  EXPECT_TRUE(db.getUrls({"it's", "s2", "unknown"}, found));
  // Pairs come back as URL first, key second, and the unknown key is left out.
  EXPECT_EQ(found, (TFileDBManager::Pairs{{"u1", "it's"}, {"u2", "s2"}}));

  EXPECT_EQ(db.getAvatarHost("a@d"), "");
  // The host is kept under what follows the last @, here "d", so c@d finds it too.
  EXPECT_TRUE(db.putAvatarHost("a@b@d", "h"));
  EXPECT_FALSE(db.putAvatarHost("no domain", "h"));
  EXPECT_EQ(db.getAvatarHost("c@d"), "h");

  const char* query =
      "pragma journal_mode; select * from AvatarHost; select * from FileSummaryInfo";
  EXPECT_EQ(test::runCommand({"sqlite3", folder.file("fileInfodb.sqlite"), query}).output,
            "wal\nh|d\nu1|it's\nu2|s2\n");
}

TEST(FileDb, StartsAfreshOverADamagedFileAndStaysClosedWithoutAFolder) {
  const test::TempDir folder;
  folder.write("fileInfodb.sqlite", std::string(4096, 'x'));
  TFileDBManagerImpl db;
  ASSERT_TRUE(db.init(folder.path()));
  EXPECT_TRUE(db.putAvatarHost("a@d", "h"));
  // A folder cannot exist below a regular file, so this init fails, and the host stored just
  // before is no longer found.
  EXPECT_FALSE(db.init(folder.file("fileInfodb.sqlite/below")));
  EXPECT_EQ(db.getAvatarHost("a@d"), "");
}

}  // namespace
}  // namespace lvrx
