#include "tdb/csqlitedb.h"

#include <sqlite3.h>

#include <utility>

#include "common/files.h"
#include "platform/file.h"
#include "platform/freememory.h"
#include "tdb/sqlitememory.h"
#include "tlog/log.h"

namespace sqlitedb {
namespace {

constexpr int kBusyTimeoutMs = 5000;
constexpr size_t kMaxIdleStatements = 512;
// Statements with more parameters hold lists, whose length rarely comes again.
constexpr int kMaxCachedParameters = 64;

// The database holds what the user wrote, so the file, new or old, is for the user alone. SQLite
// gives its journals the mode of the database file.
void keepPrivate(const std::string& path) {
  using lvrx::platform::File;
  const File created(path.c_str(), File::Mode::Append, File::Access::Private);
  for (const std::string_view suffix : kCompanionSuffixes) {
    lvrx::platform::restrictToUser(path + std::string(suffix));
  }
}

// A log that a large write or delete made long is cut back to this whenever it starts over, so it
// does not keep its size until the file is closed.
constexpr const char* kPragmas[] = {"PRAGMA encoding=\"UTF-8\"", "PRAGMA journal_mode=WAL",
                                    "PRAGMA synchronous=NORMAL", "PRAGMA secure_delete=1",
                                    "PRAGMA journal_size_limit=8388608"};

}  // namespace

bool CSqliteDB::open(const std::string& given, const std::string& name) {
  const std::scoped_lock lock(*this);
  if (!name.empty()) name_ = name;
  if (handle_) return true;
  // SQLite refuses a link anywhere in the path, and only the file's own name must be none.
  const std::string path = lvrx::resolveFolderOf(given);

  LOG_INFO << kLogPrefix << "openDB path:" << path;
  constexpr int kFlags =
      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX | SQLITE_OPEN_NOFOLLOW;
  if (!prepareFiles(path)) {
    LOG_INFO << kLogPrefix << "openDB failed:" << path << " fail code:0";
    return false;
  }
  keepPrivate(path);
  placeLargeBlocksInOwnMappings();
  if (sqlite3_open_v2(path.c_str(), &handle_, kFlags, nullptr) != SQLITE_OK) {
    LOG_INFO << kLogPrefix << "can't open database:" << errorMessage();
    LOG_INFO << kLogPrefix << "openDB failed:" << path << " fail code:0";
    close();
    return false;
  }
  sqlite3_busy_timeout(handle_, kBusyTimeoutMs);
  LOG_INFO << kLogPrefix << "sqlite3_threadsafe:" << sqlite3_threadsafe();
  applyPragmas();
  noteDamage(probe());
  recoverIfIdle();
  return true;
}

bool CSqliteDB::close() {
  const std::scoped_lock lock(*this);
  if (!handle_) return false;
  dropIdleStatements();
  return sqlite3_close_v2(std::exchange(handle_, nullptr)) == SQLITE_OK;
}

sqlite3* CSqliteDB::getHandle() {
  const std::scoped_lock lock(*this);
  return handle_;
}

void CSqliteDB::noteLargeValue(size_t bytes) {
  if (bytes >= lvrx::platform::kLargeWork) largeValueSeen_ = true;
}

void CSqliteDB::dropCacheAfterLargeValue() {
  if (handle_ && std::exchange(largeValueSeen_, false)) sqlite3_db_release_memory(handle_);
}

void CSqliteDB::applyPragmas() {
  for (const char* pragma : kPragmas) run(pragma);
}

std::string CSqliteDB::errorMessage() { return handle_ ? sqlite3_errmsg(handle_) : ""; }

int CSqliteDB::exec(const Sql& sql) {
  const std::scoped_lock lock(*this);
  return isTransactionLost() ? SQLITE_ABORT : run(sql);
}

int CSqliteDB::run(const Sql& sql) {
  if (sql.text().empty()) return SQLITE_ERROR;
  if (!handle_) return SQLITE_MISUSE;

  int code = SQLITE_ROW;
  if (sql.values().empty()) {
    code = sqlite3_exec(handle_, sql.text().c_str(), nullptr, nullptr, nullptr);
  } else {
    CSqliteDBStatement statement(*this, sql);
    while (code == SQLITE_ROW) code = statement.step();
  }
  if (code == SQLITE_OK || code == SQLITE_DONE) return SQLITE_OK;
  LOG_INFO << kLogPrefix << "exec error: [" << errorMessage() << "] SQL: " << sql.text();
  return code;
}

int CSqliteDB::execWithRecovery(const Sql& sql) {
  const std::scoped_lock lock(*this);
  int code = exec(sql);
  if (code == SQLITE_OK || sql.text().empty() || !handle_) return code;

  if (code == SQLITE_BUSY) {
    LOG_INFO << kLogPrefix << "database SQL execute failed [SQLITE_BUSY] :" << sql.text();
    return code;
  }
  noteDamage(code);
  if (!recoverIfIdle()) {
    LOG_INFO << kLogPrefix << "database SQL execute failed: " << code << " sql:" << sql.text()
             << " err:" << errorMessage();
    return code;
  }
  code = exec(sql);
  if (code != SQLITE_OK) {
    LOG_INFO << kLogPrefix << "database SQL execute failed:" << sql.text() << ",error code:" << code
             << ",error reaseon:" << errorMessage();
  }
  return code;
}

CQIPtr CSqliteDB::execQuerySql(const Sql& sql) {
  auto statement = std::make_unique<CSqliteDBStatement>(*this, sql);
  return statement->isPrepared() ? std::move(statement) : nullptr;
}

int CSqliteDB::changes() {
  const std::scoped_lock lock(*this);
  return handle_ ? sqlite3_changes(handle_) : 0;
}

int64_t CSqliteDB::lastInsertRowId() {
  const std::scoped_lock lock(*this);
  return handle_ ? sqlite3_last_insert_rowid(handle_) : 0;
}

sqlite3_stmt* CSqliteDB::borrowStatement(const std::string& text, int& code) {
  sqlite3_stmt* statement = nullptr;
  if (!handle_ || text.empty()) {
    code = SQLITE_MISUSE;
  } else if (auto idle = idleStatements_.extract(text)) {
    statement = idle.mapped();
  } else if (code = sqlite3_prepare_v2(handle_, text.c_str(), -1, &statement, nullptr);
             !statement) {
    LOG_INFO << kLogPrefix << "prepare failed,sql:" << text << "err code: " << code
             << " err msg:" << errorMessage();
    if (code == SQLITE_OK) code = SQLITE_MISUSE;  // The text holds no statement.
  }
  if (statement) ++borrowedStatements_;
  return statement;
}

void CSqliteDB::returnStatement(std::string text, sqlite3_stmt* statement) {
  --borrowedStatements_;
  if (sqlite3_bind_parameter_count(statement) > kMaxCachedParameters) {
    sqlite3_finalize(statement);
    return;
  }
  if (idleStatements_.size() >= kMaxIdleStatements) dropIdleStatements();
  idleStatements_.emplace(std::move(text), statement);
}

void CSqliteDB::dropIdleStatements() {
  for (const auto& [text, statement] : idleStatements_) sqlite3_finalize(statement);
  idleStatements_.clear();
}

}  // namespace sqlitedb
