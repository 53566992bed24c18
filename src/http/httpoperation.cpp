#include "http/httpoperation.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <sstream>

#include "common/files.h"
#include "common/scopeexit.h"
#include "common/text.h"
#include "http/curleasy.h"
#include "http/multipartform.h"
#include "http/replylimits.h"
#include "platform/console.h"
#include "platform/file.h"
#include "tlog/log.h"

namespace krel {
namespace {

constexpr long kConnectTimeoutSeconds = 60;
constexpr long kStallBytesPerSecond = 60;
constexpr long kStallSeconds = 30;
constexpr long kMaxRedirects = 30;
constexpr long kTransferBufferBytes = 256 * 1024;

int resultOf(CURLcode code) {
  switch (code) {
    case CURLE_COULDNT_CONNECT:
      return kHttpCannotConnect;
    case CURLE_OPERATION_TIMEDOUT:
      return kHttpTimedOut;
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_REMOTE_ACCESS_DENIED:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_LOGIN_DENIED:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSH:
      return kHttpNoAccess;
    case CURLE_AGAIN:
      return kHttpSocketNotReady;
    case CURLE_ABORTED_BY_CALLBACK:
      return kHttpCancelled;
    default:
      return kHttpTransferFailed;
  }
}

bool holdsLineBreak(const std::string& line) {
  return line.find_first_of("\r\n") != std::string::npos;
}

struct ProgressContext {
  const ProgressFunction& progress;
  const HttpOperation& operation;
};

int onCurlProgress(void* context, curl_off_t downloadTotal, curl_off_t downloaded,
                   curl_off_t uploadTotal, curl_off_t uploaded) {
  const auto& [progress, operation] = *static_cast<const ProgressContext*>(context);
  if (operation.isCancelled()) return CURLE_ABORTED_BY_CALLBACK;
  const auto [total, now] =
      downloadTotal > 0 ? std::pair(downloadTotal, downloaded) : std::pair(uploadTotal, uploaded);
  if (progress && total > 0) progress(static_cast<double>(total), static_cast<double>(now));
  return 0;
}

}  // namespace

HttpOperation::HttpOperation(std::string url, std::string body, HeaderLines headers,
                             int timeoutSeconds)
    : url_(std::move(url)),
      headers_(std::move(headers)),
      body_(std::move(body)),
      timeoutSeconds_(timeoutSeconds) {}

HttpOperation::HttpOperation(std::string url, HeaderLines headers, std::string localPath,
                             int timeoutSeconds)
    : url_(std::move(url)),
      headers_(std::move(headers)),
      localPath_(std::move(localPath)),
      timeoutSeconds_(timeoutSeconds) {}

HttpOperation::HttpOperation(std::string url, HeaderLines headers, int timeoutSeconds)
    : HttpOperation(std::move(url), std::move(headers), std::string(), timeoutSeconds) {}

HttpOperation::~HttpOperation() = default;

int HttpOperation::request(std::string& response, std::string_view method) {
  if (url_.empty()) return kHttpBadArgument;
  if (RequestDeadline::passed()) return kHttpTimedOut;
  const std::string verb = lvrx::toUpper(method);
  const auto timeout = RequestDeadline::limit(std::chrono::seconds(timeoutSeconds_));
  return exchangeText(Kind::Request, response, [&](curl::curl_easy& easy) {
    easy.add(
        {{CURLOPT_TIMEOUT_MS, static_cast<long>(timeout.count())}, {CURLOPT_CUSTOMREQUEST, verb}});
    if (verb == "POST" || !body_.empty()) easy.add({CURLOPT_POSTFIELDS, body_});
    easy.perform();
  });
}

int HttpOperation::upload(std::string& response, const ProgressFunction& progress) {
  if (url_.empty() || (localPath_.empty() && !uploadBuffer_)) return kHttpBadArgument;
  // libcurl reads the file itself, and would not stop reading a device.
  if (!localPath_.empty() && !lvrx::isRegularFile(localPath_)) return kHttpFileMissing;
  if (RequestDeadline::passed()) return kHttpTimedOut;
  const auto timeout = RequestDeadline::limit({});  // Zero outside a command: no limit.
  return exchangeText(Kind::Upload, response, [&](curl::curl_easy& easy) {
    easy.add({CURLOPT_TIMEOUT_MS, static_cast<long>(timeout.count())});
    MultipartForm form(easy);
    for (const auto& [name, value] : formFields_) form.addField(name, value);
    if (!localPath_.empty()) form.addFile(localPath_);
    if (uploadBuffer_) form.addBuffer(*uploadBuffer_);
    easy.add({{CURLOPT_MIMEPOST, form.get()}, {CURLOPT_UPLOAD_BUFFERSIZE, kTransferBufferBytes}});
    performWithProgress(easy, progress);
  });
}

int HttpOperation::download(const ProgressFunction& progress) {
  if (url_.empty() || localPath_.empty()) return kHttpBadArgument;
  std::ofstream file(localPath_, std::ios::binary);
  if (!file) return kHttpBadArgument;
  const int64_t limit = downloadByteLimit();
  const int result = exchange(
      Kind::Download, file,
      [&](curl::curl_easy& easy) {
        // A larger announced size is refused before its body comes.
        easy.add({{CURLOPT_FOLLOWLOCATION, 1},
                  {CURLOPT_MAXREDIRS, kMaxRedirects},
                  {CURLOPT_BUFFERSIZE, kTransferBufferBytes},
                  {CURLOPT_MAXFILESIZE, static_cast<long>(kLargestDownloadBytes)}});
        performWithProgress(easy, progress);
      },
      limit);
  file.close();
  if (isCancelled()) {
    lvrx::removeFile(localPath_);
    lvrx::platform::writeStandardOutput("Cancel remove localFile:" + localPath_ + "\n");
    return kHttpCancelled;
  }
  if (result == kHttpTooLarge) lvrx::removeFile(localPath_);
  return file || result < 0 ? result : kHttpTransferFailed;
}

int HttpOperation::exchange(Kind kind, std::ostream& body, const Perform& perform,
                            int64_t byteLimit) {
  if (std::ranges::any_of(headers_, holdsLineBreak)) return kHttpBadArgument;
  CURLcode code = CURLE_OUT_OF_MEMORY;
  // A download may have the size that its server announced, which libcurl holds it to.
  const auto announcedSize = [this] {
    curl_off_t size = -1;
    curl_easy_getinfo(easy_->get(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &size);
    return static_cast<int64_t>(size);
  };
  LimitedStreamBuffer limited(*body.rdbuf(), byteLimit,
                              kind == Kind::Download ? announcedSize : std::function<int64_t()>());
  std::ostream limitedBody(&limited);
  try {
    if (!easy_) easy_ = std::make_unique<curl::curl_easy>();
    const curl::curl_header headers(headersFor(kind));
    // The options point into this call's frame, so none may outlast it.
    const lvrx::ScopeExit forgetOptions([&] { easy_->restore_defaults(); });
    easy_->set_writer(curl::ostream_writer(limitedBody));
    easy_->verify_peer();
    easy_->add({{CURLOPT_URL, url_},
                {CURLOPT_PROTOCOLS_STR, "http,https"},  // Binds redirects too.
                {CURLOPT_HTTPHEADER, headers},
                {CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds},
                {CURLOPT_NOSIGNAL, 1}});
    perform(*easy_);
    const long status = std::get<long>(easy_->get_info(CURLINFO_RESPONSE_CODE));
    return status > 0 ? static_cast<int>(status) : kHttpTransferFailed;  // 0 would read as success.
  } catch (const curl::curl_exception& failure) {
    const auto* coded = dynamic_cast<const curl::curl_easy_exception*>(&failure);
    if (coded) code = coded->error_code();
    errorDesc_ = failure.trace_entries().front().first;
  }
  const int systemError = errno;
  if (kind != Kind::Download) {
    LOG_INFO << (kind == Kind::Upload ? "upload curlcode:" : "perform curlcode:") << code
             << " sock errno:" << systemError;
  }
  LOG_INFO << (kind == Kind::Download ? "download error code:" : "upload error code:") << code
           << " errno:" << systemError << " desc:" << errorDesc_;
  if (limited.exceeded() || code == CURLE_FILESIZE_EXCEEDED) {
    const int64_t most = code == CURLE_FILESIZE_EXCEEDED ? kLargestDownloadBytes : byteLimit;
    errorDesc_ = "the reply is larger than " + std::to_string(most) + " bytes";
    return kHttpTooLarge;
  }
  return resultOf(code);
}

int HttpOperation::exchangeText(Kind kind, std::string& response, const Perform& perform) {
  std::ostringstream body;  // Released on return, also when the reply was too large.
  const int result = exchange(kind, body, perform, replyByteLimit());
  if (result >= 0) response = std::move(body).str();
  return result;
}

void HttpOperation::performWithProgress(curl::curl_easy& easy,
                                        const ProgressFunction& progress) const {
  if (isCancelled()) throw curl::curl_easy_exception(CURLE_ABORTED_BY_CALLBACK, __func__);
  const ProgressContext context{progress, *this};
  easy.add({{CURLOPT_LOW_SPEED_LIMIT, kStallBytesPerSecond},
            {CURLOPT_LOW_SPEED_TIME, kStallSeconds},
            {CURLOPT_NOPROGRESS, 0},
            {CURLOPT_XFERINFOFUNCTION, onCurlProgress},
            {CURLOPT_XFERINFODATA, &context}});
  easy.perform();
}

HeaderLines HttpOperation::headersFor(Kind kind) const {
  HeaderLines lines = headers_;
  if (kind == Kind::Upload) lines.emplace_back("restrict-access:true");
  if (kind == Kind::Download) lines.emplace_back("Accept:application/octet-stream");
  return lines;
}

}  // namespace krel
