#include "adapterbiz/email/imapclient.h"

#include <algorithm>
#include <array>
#include <set>

#include "adapterbiz/email/imaptext.h"
#include "common/text.h"
#include "platform/tcpsocket.h"

namespace lvrx {
namespace {

constexpr std::chrono::seconds kFirstListingTimeout{10};

// libcurl 7.88 silently cuts a reply line that is longer than half its buffer.
constexpr uint32_t kUidsPerSearch = 500;

constexpr std::string_view kTag = "L1";

// Sends `command` over a connection on which libcurl has only logged in, and collects the reply.
CURLcode converse(CURL* connection, const std::string& command, std::chrono::seconds timeout,
                  std::string& reply) {
  const auto byteLimit = static_cast<size_t>(krel::replyByteLimit());
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + timeout;
  const std::string line = std::string(kTag) + " " + command + "\r\n";
  size_t count = 0;
  if (const CURLcode code = curl_easy_send(connection, line.data(), line.size(), &count))
    return code;

  curl_socket_t socket = CURL_SOCKET_BAD;
  curl_easy_getinfo(connection, CURLINFO_ACTIVESOCKET, &socket);
  std::array<char, CURL_MAX_WRITE_SIZE> buffer;
  for (;;) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return CURLE_OPERATION_TIMEDOUT;
    const CURLcode code = curl_easy_recv(connection, buffer.data(), buffer.size(), &count);
    if (code == CURLE_AGAIN) {
      platform::waitUntilReadable(socket, left);
      continue;
    }
    if (code != CURLE_OK || count == 0) return CURLE_RECV_ERROR;
    if (count > byteLimit - std::min(byteLimit, reply.size())) return CURLE_FILESIZE_EXCEEDED;
    reply.append(buffer.data(), count);
    if (const auto ok = parseOutcome(reply, kTag)) return *ok ? CURLE_OK : CURLE_QUOTE_ERROR;
  }
}

}  // namespace

ImapClient::ImapClient(const MailAccount& account)
    : serverUrl_(imapServerUrl(account.server, account.port)),
      timeout_(kFirstListingTimeout),
      curl_(curl::ostream_writer(writer_)) {
  curl_.add({
      {CURLOPT_USERNAME, account.user},
      {CURLOPT_PASSWORD, account.password},
      // No login in the clear, even when the STARTTLS offer is missing or stripped on the way.
      {CURLOPT_USE_SSL, CURLUSESSL_ALL},
      {CURLOPT_PATH_AS_IS, 1},
      {CURLOPT_NOSIGNAL, 1},
  });
  curl_.verify_peer();
}

// Not left to libcurl 7.88, which takes a list of some hundred folders for oversized headers.
CURLcode ImapClient::listFolders(std::vector<std::string>& folders) {
  curl::curl_easy connection = curl_;
  connection.add({CURLOPT_CONNECT_ONLY, 1});
  if (const CURLcode code = perform(connection, "/", nullptr, krel::replyByteLimit())) return code;
  std::string reply;
  const CURLcode code = converse(connection.get(), R"(LIST "" *)", timeout_, reply);
  if (code == CURLE_OK) folders = parseFolderList(reply);
  return code;
}

// Ranges of positions, because UIDs may lie far apart; from the last one down, because a deletion
// moves the later mails forward, where they are then seen twice rather than never.
CURLcode ImapClient::listUids(const std::string& folder, std::vector<uint32_t>& uids) {
  std::vector<uint32_t> lastPosition;
  if (const CURLcode code = search(folder, "SEARCH UID *", lastPosition)) return code;

  std::set<uint32_t> all;
  for (uint32_t last = lastPosition.empty() ? 0 : lastPosition.back(); last > 0;) {
    const uint32_t first = last - std::min(last, kUidsPerSearch) + 1;
    std::vector<uint32_t> found;
    const std::string command = formatString("UID SEARCH %u:%u", first, last);
    if (const CURLcode code = search(folder, command, found)) return code;
    all.insert(found.begin(), found.end());
    last = first - 1;
  }
  uids.assign(all.begin(), all.end());
  return CURLE_OK;
}

CURLcode ImapClient::fetchMessage(const std::string& folder, uint32_t uid,
                                  std::chrono::seconds timeout, std::string& message) {
  timeout_ = timeout;
  const CURLcode code = perform(curl_, folderPath(folder) + "/;UID=" + std::to_string(uid), nullptr,
                                krel::downloadByteLimit());
  if (code == CURLE_OK) message = std::move(body_).str();
  return code;
}

std::string ImapClient::folderPath(std::string folder) const {
  curl_.escape(folder);
  return "/" + folder;
}

CURLcode ImapClient::search(const std::string& folder, const std::string& command,
                            std::vector<uint32_t>& found) {
  const CURLcode code = perform(curl_, folderPath(folder), command.c_str(), krel::replyByteLimit());
  if (code == CURLE_OK) found = parseUidList(body_.view());
  return code;
}

CURLcode ImapClient::perform(curl::curl_easy& easy, const std::string& path, const char* command,
                             int64_t byteLimit) {
  if (!serverUrl_) return CURLE_URL_MALFORMAT;
  body_ = {};
  writer_.rdbuf(&limitedBody_.emplace(*body_.rdbuf(), byteLimit));
  try {
    easy.add({
        {CURLOPT_URL, *serverUrl_ + path},
        {CURLOPT_CUSTOMREQUEST, command},
        {CURLOPT_TIMEOUT, timeout_.count()},
    });
    easy.perform();
  } catch (const curl::curl_easy_exception& failure) {
    if (limitedBody_->exceeded()) body_ = {};
    return limitedBody_->exceeded() ? CURLE_FILESIZE_EXCEEDED : failure.error_code();
  }
  return CURLE_OK;
}

}  // namespace lvrx
