/*
 * Checks the permission bits of what is written to disk, under a umask that would let others read
 * new files. Each entry of `kKinds` writes in its own way and returns the paths with whatever must
 * stay alive; one test goes through them and expects 600 for files and 700 for folders. The other
 * test expects a plain write to follow the umask instead.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/files.h"
#include "common/text.h"
#include "support/tempdir.h"
#include "tdb/csqlitedb.h"
#include "tlog/logfiles.h"

namespace sqlitedb {
namespace {

using lvrx::joinPath;

// It turns the usual 0666 of a new file into 0644 and the 0777 of a folder into 0755, so 600 and
// 700 cannot come from the umask.
constexpr mode_t kPermissiveUmask = 022;
constexpr mode_t kPermissionBits = 0777;

// In octal, as `ls` and `chmod` show them; "missing" when nothing is there.
std::string permissionsOf(const std::string& path) {
  // `st_mode` also holds the file type: 0100600 for a regular file, which the mask reduces to
  // "600".
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) return "missing";
  return lvrx::formatString("%o", static_cast<unsigned>(status.st_mode & kPermissionBits));
}

// What a kind of writing leaves behind, and what must stay alive while it is looked at.
struct Written {
  std::vector<std::string> files;
  std::vector<std::string> folders;
  // SQLite removes the "-wal" and "-shm" files when the last connection closes, so the database
  // must stay open until they have been looked at.
  std::shared_ptr<void> alive;
};

std::shared_ptr<CSqliteDB> openWithRow(const std::string& path) {
  auto db = std::make_shared<CSqliteDB>(path, "test");
  EXPECT_EQ(db->exec("create table if not exists t(x)"), SQLITE_OK);
  EXPECT_EQ(db->exec("insert into t values(1)"), SQLITE_OK);
  return db;
}

struct Kind {
  const char* name;
  std::function<Written(const std::string& folder)> write;
};

const Kind kKinds[] = {
    {"new database with its WAL",
     [](const std::string& folder) {
       const std::string path = joinPath(folder, "new.db");
       return Written{{path, path + "-wal", path + "-shm"}, {}, openWithRow(path)};
     }},
    {"database and journal left readable by others",
     [](const std::string& folder) {
       const std::string path = joinPath(folder, "old.db");
       // The files exist before the database is opened, so the modes must be tightened on opening,
       // not just set on creation. `chmod` makes them 0644 whatever `writeFile` gave them. SQLite
       // takes an empty file as a new database.
       for (const std::string& file : {path, path + "-wal"}) {
         lvrx::writeFile(file, "");
         chmod(file.c_str(), 0644);
       }
       return Written{{path, path + "-wal"}, {}, openWithRow(path)};
     }},
    {"created folders",
     [](const std::string& folder) {
       const std::string outer = joinPath(folder, "outer");
       const std::string inner = joinPath(outer, "inner");
       // One call makes both levels, and the outer one must be as private as the inner one.
       EXPECT_TRUE(lvrx::createDirectories(inner + "/"));
       return Written{{}, {outer, inner}, nullptr};
     }},
    {"log file",
     [](const std::string& folder) {
       tlog::LevelFile log(folder, tlog::LogLevel::Info);
       log.append("line\n");
       log.flush();
       return Written{{log.path()}, {}, nullptr};
     }},
};

class FileModes : public testing::Test {
 protected:
  // The umask belongs to the whole process, so the old one is put back after each test.
  void SetUp() override { previousUmask_ = umask(kPermissiveUmask); }
  void TearDown() override { umask(previousUmask_); }

  const lvrx::test::TempDir dir_;
  mode_t previousUmask_ = 0;
};

TEST_F(FileModes, WhatTheEngineKeepsIsForTheUserAlone) {
  for (const Kind& kind : kKinds) {
    SCOPED_TRACE(kind.name);
    // Holds `alive` until the end of this round, after the last check.
    const Written written = kind.write(dir_.path());
    for (const std::string& file : written.files) EXPECT_EQ(permissionsOf(file), "600") << file;
    for (const std::string& folder : written.folders)
      EXPECT_EQ(permissionsOf(folder), "700") << folder;
  }
}

// A file saved where the user asked keeps the look of the user's other files.
TEST_F(FileModes, PlainWritesKeepTheUmask) {
  const std::string path = dir_.file("saved.vcf");
  ASSERT_TRUE(lvrx::writeFile(path, "card"));
  EXPECT_EQ(permissionsOf(path), "644");
}

}  // namespace
}  // namespace sqlitedb
