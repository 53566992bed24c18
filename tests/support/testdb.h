#pragma once

#include <gtest/gtest.h>

#include <string>

#include "chat/db/tdbimpl.h"
#include "support/command.h"
#include "support/tempdir.h"

namespace lvrx::test {

// What the sqlite3 program prints for `sql`: a line for each row with "|" between the columns and
// "NULL" for NULL, without the last line feed.
inline std::string sqliteShell(const std::string& path, const std::string& sql) {
  CommandResult result = runCommand(
      {"sqlite3", "-batch", "-bail", "-init", "/dev/null", "-nullvalue", "NULL", path}, sql);
  EXPECT_EQ(result.status, 0) << sql << ": " << result.errors;
  if (result.output.ends_with('\n')) result.output.pop_back();
  return result.output;
}

// The process-wide facade over a temporary folder, with the sqlite3 program as a second opinion.
class DbTest : public testing::Test {
 protected:
  static inline const std::string kMe = "me@example.com";

  DbTest() { restart(); }
  ~DbTest() override { LVRXDBImpl::destroyInstance(); }

  // Closes all files and opens the folder again.
  void restart() { db.init(dir.path()); }

  std::string chatPath(const std::string& address = kMe) const {
    return dir.file("lvrx_" + address + ".db");
  }

  // `sqliteShell` on the chat database of `address`, which is created first, or on "quarid.db".
  std::string chatSql(const std::string& sql, const std::string& address = kMe) {
    db.getChatDb(address);
    return sqliteShell(chatPath(address), sql);
  }
  std::string directorySql(const std::string& sql) {
    return sqliteShell(dir.file("quarid.db"), sql);
  }

  TempDir dir;
  LVRXDBImpl& db = LVRXDBImpl::getInstance();
};

}  // namespace lvrx::test
