/*
 * Keeps the state of chunked uploads in three SQLite tables keyed by local path: the file's
 * description with its status, the confirmed position, and the published result. The selects share
 * selectRow(), which fills the caller's record by column position, while the saves replace a whole
 * row. open() has to succeed before anything is stored or found.
 */
#include "business/upload/tasks/uploadstatedb.h"

#include "common/files.h"
#include "http/httpmanageroptions.h"
#include "tlog/log.h"

namespace krel {
namespace {

// selectRow() reads `SELECT *` by position, so the column order here must match the order of the
// fields passed by the select methods. IF NOT EXISTS leaves a table that is already in the file as
// it is, whatever its columns.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS 'file_info' (        path TEXT PRIMARY KEY NOT NULL,"
    "        file_name TEXT,        suffix TEXT,         expire_time INT8,         sha256 TEXT,"
    "        length INT8,        pub INT4,        client_ip TEXT,        location TEXT,"
    "        status INT4);"
    "CREATE TABLE IF NOT EXISTS 'chunk_info' (        path TEXT PRIMARY KEY NOT NULL,"
    "        offset INT8,        operate_time INT8,        md5 TEXT,        uuid TEXT);"
    "CREATE TABLE IF NOT EXISTS 'publish_info' (        path TEXT PRIMARY KEY NOT NULL,"
    "        pub_url TEXT,        stoid TEXT,        thumbnail_urls,"
    "        trace_reserve_mark TEXT,        domain TEXT);";

}  // namespace

template <typename... Fields>
bool UploadStateDb::selectRow(const char* query, const std::string& path, Fields&... fields) {
  const auto row = db_.execQuerySql({query, path});
  // A failed query and a missing row both end here, before any field is written.
  if (!row || row->step() != sqlitedb::Row::kRow) return false;
  // The comma fold runs left to right, so the first field gets column 0, the second column 1 and
  // so on.
  int column = 0;
  ((fields = row->get<Fields>(column++)), ...);
  return true;
}

UploadStateDb& UploadStateDb::instance() {
  static auto& instance = *new UploadStateDb;
  return instance;
}

void UploadStateDb::open(const std::string& userId) {
  // Held across the test and the opening, so that of two threads calling at once the second finds
  // the database open.
  const std::scoped_lock lock(db_);
  if (db_.isOpen()) return;
  db_.setSchemaBuilder([this] { createTables(); });
  const std::string folder = HttpManagerOptions::getInstance().getUploadDbDir();
  if (db_.open(lvrx::joinPath(folder, "upload_" + userId + ".db"))) createTables();
}

void UploadStateDb::createTables() {
  if (db_.exec(kSchema) != 0) LOG_INFO << "create table failed";
}

UploadStatus UploadStateDb::selectFileInfo(const std::string& path, UploadFileInfo& file) {
  // This value survives when no row is found, and restoreState() then neither resumes nor answers
  // from the tables.
  UploadStatus status = UploadStatus::Registered;
  selectRow("SELECT * FROM file_info WHERE path=?;", path, file.path, file.fileName, file.suffix,
            file.expireTime, file.sha256, file.length, file.pub, file.clientIp, file.location,
            status);
  return status;
}

void UploadStateDb::saveFileInfo(const UploadFileInfo& file, UploadStatus status) {
  db_.execSql(
      {"INSERT OR REPLACE INTO file_info (path, file_name, suffix, expire_time, sha256, length, "
       "pub, client_ip, location, status) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?);",
       file.path, file.fileName, file.suffix, file.expireTime, file.sha256, file.length, file.pub,
       file.clientIp, file.location, status});
}

void UploadStateDb::updateStatus(const std::string& path, UploadStatus status) {
  // Changes an existing row only; without an earlier saveFileInfo() for the path it does nothing.
  db_.execSql({"UPDATE file_info SET status = ? WHERE path = ?;", status, path});
}

bool UploadStateDb::selectChunk(const std::string& path, ChunkInfo& chunk) {
  // `currentSize` has no column and keeps the value it had in the caller's record.
  return selectRow("SELECT * FROM chunk_info WHERE path=?;", path, chunk.path, chunk.offset,
                   chunk.operateTime, chunk.md5, chunk.uuid);
}

void UploadStateDb::saveChunk(const ChunkInfo& chunk) {
  db_.execSql(
      {"INSERT OR REPLACE INTO chunk_info (path, offset, operate_time, md5, uuid) VALUES (?, ?, ?, "
       "?, ?);",
       chunk.path, chunk.offset, chunk.operateTime, chunk.md5, chunk.uuid});
}

bool UploadStateDb::selectPublish(const std::string& path, PublishInfo& publish) {
  return selectRow("SELECT * FROM publish_info WHERE path=?;", path, publish.path, publish.pubUrl,
                   publish.stoid, publish.thumbnailUrls, publish.traceReserveMark, publish.domain);
}

void UploadStateDb::savePublish(const PublishInfo& publish) {
  db_.execSql(
      {"INSERT OR REPLACE INTO publish_info (path, pub_url, stoid, thumbnail_urls, "
       "trace_reserve_mark, domain) VALUES (?, ?, ?, ?, ?, ?);",
       publish.path, publish.pubUrl, publish.stoid, publish.thumbnailUrls, publish.traceReserveMark,
       publish.domain});
}

void UploadStateDb::deleteByPath(const std::string& path) {
  // One lock spans the loop, so the three deletes are a single step for other threads that take
  // it.
  const std::scoped_lock lock(db_);
  for (const std::string table : {"file_info", "chunk_info", "publish_info"}) {
    // SQL cannot bind a table name, so it is joined in from the fixed list above, while the path
    // is bound.
    db_.execSql({"DELETE FROM " + table + " WHERE path=?;", path});
  }
}

}  // namespace krel
