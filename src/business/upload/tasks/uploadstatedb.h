#pragma once

#include <string>

#include "business/upload/tasks/uploadrecords.h"
#include "http/uploadfileinfo.h"
#include "tdb/csqlitedb.h"

namespace krel {

// What a chunked upload needs to resume, or to answer without sending, by local path. Thread-safe.
// Failures are silent: a select then finds nothing and leaves its record untouched, and the upload
// starts over.
class UploadStateDb {
 public:
  static UploadStateDb& instance();

  // Opens "upload_<userId>.db". The first file that opens stays in use, whoever asks later.
  void open(const std::string& userId);

  // Registered when there is no row.
  UploadStatus selectFileInfo(const std::string& path, UploadFileInfo& file);
  void saveFileInfo(const UploadFileInfo& file, UploadStatus status);
  void updateStatus(const std::string& path, UploadStatus status);

  bool selectChunk(const std::string& path, ChunkInfo& chunk);
  void saveChunk(const ChunkInfo& chunk);

  bool selectPublish(const std::string& path, PublishInfo& publish);
  void savePublish(const PublishInfo& publish);

  void deleteByPath(const std::string& path);

 private:
  void createTables();

  // Reads the columns of the path's row into `fields`, in order.
  template <typename... Fields>
  bool selectRow(const char* query, const std::string& path, Fields&... fields);

  sqlitedb::CSqliteDB db_;
};

}  // namespace krel
