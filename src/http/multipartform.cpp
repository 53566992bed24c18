#include "http/multipartform.h"

#include <cstdio>

#include "common/files.h"
#include "tlog/log.h"

namespace krel {
namespace {

constexpr const char* kFilePart = "file";

// libcurl refuses a null form or part, so a failed allocation ends here too.
void check(CURLcode code) {
  if (code != CURLE_OK) throw curl::curl_easy_exception(code, "krel::MultipartForm");
}

}  // namespace

MultipartForm::MultipartForm(const curl::curl_easy& easy)
    : mime_(curl_mime_init(easy.get()), curl_mime_free) {}

void MultipartForm::addField(const std::string& name, const std::string& value) {
  check(curl_mime_data(addPart(name), value.data(), value.size()));
}

void MultipartForm::addFile(const std::string& path) {
  const CURLcode code = curl_mime_filedata(addPart(kFilePart), path.c_str());
  LOG_INFO << "HttpOperation::upload mLocalPath:" << path << " exist:" << lvrx::fileExists(path)
           << " size:" << lvrx::fileSize(path) << " urlCode: " << code;
  check(code);
}

void MultipartForm::addBuffer(std::string_view bytes) {
  reader_ = {bytes};
  curl_mimepart* part = addPart(kFilePart);
  check(curl_mime_data_cb(part, std::ssize(bytes), BufferReader::read, BufferReader::seek, nullptr,
                          &reader_));
  check(curl_mime_filename(part, kFilePart));
  check(curl_mime_type(part, "application/octet-stream"));
}

curl_mimepart* MultipartForm::addPart(const std::string& name) {
  curl_mimepart* part = curl_mime_addpart(get());
  check(curl_mime_name(part, name.c_str()));
  return part;
}

size_t MultipartForm::BufferReader::read(char* out, size_t size, size_t count, void* reader) {
  auto& [bytes, position] = *static_cast<BufferReader*>(reader);
  const size_t copied = position < bytes.size() ? bytes.copy(out, size * count, position) : 0;
  position += copied;
  return copied;
}

int MultipartForm::BufferReader::seek(void* reader, curl_off_t offset, int origin) {
  auto& [bytes, position] = *static_cast<BufferReader*>(reader);
  if (origin == SEEK_CUR) offset += static_cast<curl_off_t>(position);
  if (origin == SEEK_END) offset += std::ssize(bytes);
  if (offset < 0) return CURL_SEEKFUNC_FAIL;
  position = static_cast<size_t>(offset);
  return CURL_SEEKFUNC_OK;
}

}  // namespace krel
