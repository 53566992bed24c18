#include "adapterbiz/email/imapclient.h"

#include <algorithm>
#include <set>

#include "adapterbiz/email/imaptext.h"
#include "common/text.h"

namespace lvrx {
namespace {

constexpr std::chrono::seconds kFirstListingTimeout{10};

// libcurl 7.88 silently cuts a reply line that is longer than half its buffer. It also counts the
// rest of the buffer again with every line, and gives up at 300 KB of such "headers". So a search,
// which is one long line, must fit a large buffer, while the folder list needs a small one.
constexpr long kLargeBuffer = CURL_MAX_WRITE_SIZE;
constexpr long kSmallBuffer = 1024;
constexpr uint32_t kUidsPerSearch = 500;

}  // namespace

ImapClient::ImapClient(const MailAccount& account)
    : serverUrl_(imapServerUrl(account.server, account.port)),
      timeout_(kFirstListingTimeout),
      curl_(curl::ostream_writer(body_)) {
  const curl::ostream_writer lines(replyLines_);
  curl_.add({
      {CURLOPT_USERNAME, account.user},
      {CURLOPT_PASSWORD, account.password},
      {CURLOPT_USE_SSL, CURLUSESSL_TRY},
      {CURLOPT_HEADERFUNCTION, lines.function},
      {CURLOPT_HEADERDATA, lines.stream},
      {CURLOPT_PATH_AS_IS, 1},
      {CURLOPT_NOSIGNAL, 1},
  });
  curl_.verify_peer();
}

CURLcode ImapClient::listFolders(std::vector<std::string>& folders) {
  const CURLcode code = perform("/", nullptr, kSmallBuffer);
  if (code == CURLE_OK) folders = parseFolderList(replyLines_.view());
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
  const CURLcode code =
      perform(folderPath(folder) + "/;UID=" + std::to_string(uid), nullptr, kLargeBuffer);
  if (code == CURLE_OK) message = std::move(body_).str();
  return code;
}

std::string ImapClient::folderPath(std::string folder) const {
  curl_.escape(folder);
  return "/" + folder;
}

CURLcode ImapClient::search(const std::string& folder, const std::string& command,
                            std::vector<uint32_t>& found) {
  const CURLcode code = perform(folderPath(folder), command.c_str(), kLargeBuffer);
  if (code == CURLE_OK) found = parseUidList(body_.view());
  return code;
}

CURLcode ImapClient::perform(const std::string& path, const char* command, long bufferSize) {
  if (!serverUrl_) return CURLE_URL_MALFORMAT;
  body_ = {};
  replyLines_ = {};
  try {
    curl_.add({
        {CURLOPT_URL, *serverUrl_ + path},
        {CURLOPT_CUSTOMREQUEST, command},
        {CURLOPT_BUFFERSIZE, bufferSize},
        {CURLOPT_TIMEOUT, timeout_.count()},
    });
    curl_.perform();
  } catch (const curl::curl_easy_exception& failure) {
    return failure.error_code();
  }
  return CURLE_OK;
}

}  // namespace lvrx
