#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/tempdir.h"
#include "tdb/csqlitedb.h"

namespace sqlitedb {
namespace {

namespace fs = std::filesystem;

// A data folder may well lie behind a link, as a home folder often does; its files may not be
// links, which could lead to anybody's file.
TEST(LinkedFiles, AFolderMayBeReachedThroughALinkButAFileIsNeverOpenedThroughOne) {
  const lvrx::test::TempDir folder;
  fs::create_directory(folder.file("real"));
  fs::create_directory_symlink(folder.file("real"), folder.file("via"));
  const std::string letter = folder.write("letter", "not a database");
  fs::create_symlink(letter, folder.file("real/b.db"));

  for (const char* name : {"via/a.db", "via/b.db"}) {
    SCOPED_TRACE(name);
    CSqliteDB db(folder.file(name), "test");
    ASSERT_TRUE(db.isOpen());
    EXPECT_TRUE(db.execSql("create table t(x); insert into t values (1)"));
  }
  EXPECT_EQ(folder.read("letter"), "not a database");
  EXPECT_FALSE(fs::is_symlink(folder.file("real/b.db")));
  // Nor is a link kept aside, for another program to follow.
  int linksAside = 0;
  for (const auto& entry : fs::directory_iterator(folder.file("real"))) {
    linksAside += entry.is_symlink();
  }
  EXPECT_EQ(linksAside, 0);
}

}  // namespace
}  // namespace sqlitedb
