#pragma once

#include <cstdint>
#include <string>

namespace krel {

enum class UploadStatus { Registered = 0, InProgress = 1, Finished = 2 };

// How far a chunked upload has come.
struct ChunkInfo {
  std::string path;
  int64_t offset = 0;       // The bytes that the server has confirmed.
  int64_t currentSize = 0;  // Of the chunk being sent; not stored.
  int64_t operateTime = 0;
  std::string md5;   // Of the chunk being sent.
  std::string uuid;  // The server's id of the upload; empty until its first reply.
};

// Where a finished upload is stored.
struct PublishInfo {
  std::string path;
  std::string pubUrl;
  std::string stoid;
  std::string thumbnailUrls;
  std::string traceReserveMark;
  std::string domain;  // The upload host.
};

}  // namespace krel
