#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "http/httptypes.h"

namespace curl {
class curl_easy;
}

namespace krel {

// An exchange with an http or https URL: a request, a multipart upload or a download. Each answers
// the HTTP status or a negative code of httptypes.h, writes `response` only when a reply came, and
// never throws. A header line that holds a line break is a bad argument.
//
// One thread runs the exchanges, which share a connection; cancel() may come from any other.
class HttpOperation {
 public:
  // `timeoutSeconds` limits a request; 0 means no limit. A request also ends at the deadline of its
  // thread (replylimits.h). Uploads and downloads time out only when they stall. The reply of a
  // request or an upload may have replyByteLimit() bytes, and a download the size that its server
  // announced or downloadByteLimit(); past that the exchange ends with kHttpTooLarge.
  HttpOperation(std::string url, std::string body, HeaderLines headers, int timeoutSeconds);
  HttpOperation(std::string url, HeaderLines headers, std::string localPath, int timeoutSeconds);
  HttpOperation(std::string url, HeaderLines headers, int timeoutSeconds);
  ~HttpOperation();

  // `method` may be in any letter case.
  int request(std::string& response, std::string_view method);

  // Sends the form fields, then the local file or the upload buffer as the part "file".
  int upload(std::string& response, const ProgressFunction& progress);
  void setFormFields(FormFields fields) { formFields_ = std::move(fields); }
  // The bytes must live until upload() returns.
  void setUploadBuffer(std::string_view bytes) { uploadBuffer_ = bytes; }

  // Follows redirects and writes the body to the local path, whatever the status. A cancel or a
  // body past its limit deletes the file; any other failure leaves what has arrived.
  int download(const ProgressFunction& progress);

  // Ends the running upload or download within about a second, and every later one at once.
  void cancel() { cancelled_ = true; }
  bool isCancelled() const { return cancelled_; }

  // libcurl's description of the last failure.
  const std::string& errorDesc() const { return errorDesc_; }

 private:
  enum class Kind { Request, Upload, Download };
  // Sets the options of one kind of exchange and performs it.
  using Perform = std::function<void(curl::curl_easy& easy)>;

  int exchange(Kind kind, std::ostream& body, const Perform& perform, int64_t byteLimit);
  int exchangeText(Kind kind, std::string& response, const Perform& perform);
  void performWithProgress(curl::curl_easy& easy, const ProgressFunction& progress) const;
  HeaderLines headersFor(Kind kind) const;

  const std::string url_;
  const HeaderLines headers_;
  const std::string localPath_;
  const std::string body_;
  const int timeoutSeconds_;
  FormFields formFields_;
  std::optional<std::string_view> uploadBuffer_;
  std::string errorDesc_;
  std::atomic<bool> cancelled_ = false;
  std::unique_ptr<curl::curl_easy> easy_;  // Null until the first exchange.
};

}  // namespace krel
