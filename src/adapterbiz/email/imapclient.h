#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "adapterbiz/email/mailaccount.h"
#include "http/curleasy.h"
#include "http/replylimits.h"

namespace lvrx {

// Reads a mailbox over one connection, which is made anew when it breaks. Port 993 speaks TLS, any
// other must switch to it with STARTTLS, or the call fails with CURLE_USE_SSL_FAILED before the
// login; the certificate must be valid. Outputs are written only on success. Used by one thread.
//
// A listing's reply may hold as many bytes as a service's reply, and a mail as many as a download
// of unknown size: the server's own word on a size counts for nothing, since all of it is held in
// memory. Past either the call fails with CURLE_FILESIZE_EXCEEDED.
class ImapClient {
 public:
  explicit ImapClient(const MailAccount& account);
  ImapClient(const ImapClient&) = delete;
  ImapClient& operator=(const ImapClient&) = delete;

  // Over a connection of its own, secured and logged in as the others.
  CURLcode listFolders(std::vector<std::string>& folders);

  // In ascending order.
  CURLcode listUids(const std::string& folder, std::vector<uint32_t>& uids);

  // `timeout` also holds for the listings that follow.
  CURLcode fetchMessage(const std::string& folder, uint32_t uid, std::chrono::seconds timeout,
                        std::string& message);

 private:
  std::string folderPath(std::string folder) const;
  CURLcode search(const std::string& folder, const std::string& command,
                  std::vector<uint32_t>& found);
  // Without a `command`, libcurl derives one from the path. A reply of more than `byteLimit` bytes
  // fails.
  CURLcode perform(curl::curl_easy& easy, const std::string& path, const char* command,
                   int64_t byteLimit);

  const std::optional<std::string> serverUrl_;
  std::chrono::seconds timeout_;
  std::ostringstream body_;
  std::optional<krel::LimitedStreamBuffer> limitedBody_;  // Into `body_`, for one request.
  std::ostream writer_{nullptr};                          // Through `limitedBody_`.
  curl::curl_easy curl_;  // Last: it writes to the stream until it has logged out.
};

}  // namespace lvrx
