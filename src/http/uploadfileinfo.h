#pragma once

#include <cstdint>
#include <string>

#include "http/httptypes.h"

namespace krel {

// What the file service is told about a file.
struct UploadFileInfo {
  bool isExpired() const;
  bool isSameFile(const UploadFileInfo& other) const {
    return path == other.path && sha256 == other.sha256;
  }

  std::string path;
  std::string fileName;    // Without folder and suffix.
  std::string suffix;      // With its ".".
  int64_t expireTime = 0;  // Seconds since the epoch; 0 for never.
  std::string sha256;      // As sha256Base64OfFile gives it; "" when the file cannot be read.
  int64_t length = 0;      // -1 when the file is missing.
  int pub = 1;
  std::string clientIp;
  std::string location;
  std::string traceReserveMark;
};

// Reads the whole file for its digest, unless the caller has that already.
UploadFileInfo makeUploadFileInfo(const std::string& path, const std::string& knownSha256 = {});

// The form of an upload in one request.
FormFields buildUploadFields(const UploadFileInfo& file);

}  // namespace krel
