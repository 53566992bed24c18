#include "http/uploadfileinfo.h"

#include <algorithm>

#include "common/clock.h"
#include "common/digest.h"
#include "common/files.h"
#include "http/httpmanageroptions.h"

namespace krel {

bool UploadFileInfo::isExpired() const {
  return expireTime != 0 && lvrx::nowSeconds() >= expireTime;
}

UploadFileInfo makeUploadFileInfo(const std::string& path, const std::string& knownSha256) {
  const std::string name = lvrx::fileNameOf(path);
  const size_t dot = std::min(name.rfind('.'), name.size());
  return {.path = path,
          .fileName = name.substr(0, dot),
          .suffix = name.substr(dot),
          .sha256 = knownSha256.empty() ? lvrx::sha256Base64OfFile(path) : knownSha256,
          .length = lvrx::fileSize(path),
          .pub = HttpManagerOptions::getInstance().isPub()};
}

FormFields buildUploadFields(const UploadFileInfo& file) {
  return {{"clientIp", file.clientIp},
          {"expireTime", std::to_string(file.expireTime)},
          {"fileName", file.fileName},
          {"length", std::to_string(file.length)},
          {"location", file.location},
          {"pub", std::to_string(file.pub)},
          {"sha256", file.sha256},
          {"suffix", file.suffix},
          {"trace_reserve_mark", file.traceReserveMark}};
}

}  // namespace krel
