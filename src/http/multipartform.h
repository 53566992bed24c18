#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "http/curleasy.h"

namespace krel {

// The body of an upload. Failures throw curl::curl_easy_exception.
class MultipartForm {
 public:
  explicit MultipartForm(const curl::curl_easy& easy);
  MultipartForm(const MultipartForm&) = delete;
  MultipartForm& operator=(const MultipartForm&) = delete;

  void addField(const std::string& name, const std::string& value);

  // The part "file", read while it is sent: from a file, or from bytes that outlive the form.
  void addFile(const std::string& path);
  void addBuffer(std::string_view bytes);

  curl_mime* get() const { return mime_.get(); }

 private:
  struct BufferReader {
    static size_t read(char* out, size_t size, size_t count, void* reader);
    static int seek(void* reader, curl_off_t offset, int origin);

    std::string_view bytes;
    size_t position = 0;
  };

  curl_mimepart* addPart(const std::string& name);

  BufferReader reader_;
  std::unique_ptr<curl_mime, void (*)(curl_mime*)> mime_;
};

}  // namespace krel
