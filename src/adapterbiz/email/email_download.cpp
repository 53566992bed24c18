#include <algorithm>
#include <optional>

#include "adapterbiz/email/email.h"
#include "adapterbiz/email/imapclient.h"
#include "adapterbiz/email/mailheader.h"
#include "adapterbiz/json/resultjson.h"
#include "chat/db/tdbimpl.h"
#include "common/files.h"
#include "common/json.h"
#include "common/task/trace.h"
#include "http/replylimits.h"
#include "platform/codepage.h"
#include "tlog/log.h"

namespace lvrx {
namespace {

// The codes of the progress event. Any other is libcurl's, of a listing that failed.
constexpr int kMailHandled = 0;
constexpr int kStopped = 1;
constexpr int kFinished = 2;

constexpr std::chrono::seconds kFirstFetchTimeout{30};
constexpr std::chrono::seconds kLongestFetchTimeout = std::chrono::days(1);
constexpr int kMaxFetchFailures = 3;

bool isIndexed(const std::string& path) {
  std::vector<EmailMergeItem> rows;
  return LVRXDBImpl::getInstance().loadEmailMergeList(path, rows, -1, -1) && !rows.empty();
}

EmailMergeItem indexRow(const std::string& path, const MailSummary& mail) {
  const Json::Value ext =
      jsonObject({{"other", mail.other}, {"isMySelf", mail.isMySelf}, {"subject", mail.subject}});
  return {.email = path, .ext = styledJson(ext), .time = mail.date};
}

}  // namespace

// One pass over the mailbox.
class Email::Download {
 public:
  Download(Email& email, const MailAccount& account, EventPoster events)
      : email_(email), user_(account.user), events_(events), imap_(account) {}

  void syncMailbox() {
    std::vector<std::string> folders;
    if (!checkListing(imap_.listFolders(folders))) return;
    if (!countMessages(folders) && total_ == 0) return;
    for (const std::string& folder : folders) {
      if (!stopped()) syncFolder(folder);
    }
    notifyProgress(stopped() ? kStopped : kFinished);
  }

 private:
  bool stopped() const { return email_.stop_; }

  bool checkListing(CURLcode code) const {
    if (code != CURLE_OK) notifyProgress(code);
    return code == CURLE_OK;
  }

  // False when a folder could not be counted.
  bool countMessages(const std::vector<std::string>& folders) {
    bool complete = true;
    size_t total = 0;
    for (const std::string& folder : folders) {
      std::vector<uint32_t> uids;
      if (!stopped()) complete &= checkListing(imap_.listUids(folder, uids));
      total += uids.size();
    }
    total_ = static_cast<int>(total);
    return complete;
  }

  // The folder's row is written only after a whole pass.
  void syncFolder(const std::string& folder) {
    std::vector<uint32_t> uids;
    if (!checkListing(imap_.listUids(folder, uids))) return;
    for (const uint32_t uid : uids) {
      if (isIndexed(email_.mailPath(folder, uid)) || downloadMessage(folder, uid)) {
        ++email_.count_;
        notifyProgress(kMailHandled);
      } else if (!stopped()) {
        ++failed_;
      }
      if (stopped()) return;
    }
    LVRXDBImpl::getInstance().saveEmailVersion(email_.folderKey(folder),
                                               static_cast<int>(uids.size()));
  }

  // A mail is indexed only once its file is whole, so the next download makes up for a failure.
  bool downloadMessage(const std::string& folder, uint32_t uid) {
    std::optional<std::string> message = fetchMessage(folder, uid);
    if (!message) return false;
    const std::string path = email_.mailPath(folder, uid);
    const EmailMergeItem row = indexRow(path, summarizeMail(*message, user_));
    message->push_back('\0');
    const bool saved = createDirectories(utf8ToLocal(email_.rootPath_)) &&
                       writeFileAtomically(utf8ToLocal(path), *message) &&
                       LVRXDBImpl::getInstance().saveEmailMerge(row);
    if (!saved) LOG_WARNING << "cannot save the mail " << path;
    return saved;
  }

  // A large mail on a slow line gets as much time as it needs; one larger than a mail may be is
  // not asked for again.
  std::optional<std::string> fetchMessage(const std::string& folder, uint32_t uid) {
    std::chrono::seconds timeout = kFirstFetchTimeout;
    for (int failures = 0; failures < kMaxFetchFailures && !stopped();) {
      std::string message;
      const CURLcode code = imap_.fetchMessage(folder, uid, timeout, message);
      if (code == CURLE_OK) return message;
      if (code == CURLE_FILESIZE_EXCEEDED) {
        LOG_WARNING << "the mail " << uid << " of " << folder << " is larger than "
                    << krel::downloadByteLimit() << " bytes, it is not imported";
        return std::nullopt;
      }
      LOG_WARNING << "cannot fetch the mail " << uid << " of " << folder << ", code " << code;
      if (code == CURLE_OPERATION_TIMEDOUT) {
        timeout = std::min(2 * timeout, kLongestFetchTimeout);
      } else {
        ++failures;
      }
    }
    return std::nullopt;
  }

  void notifyProgress(int code) const {
    Json::Value data =
        jsonObject({{"code", code}, {"now", email_.count_.load()}, {"total", total_}});
    if (failed_ != 0) data["fail"] = failed_;
    events_.post(EventShape::Flat, "onSyncEmailDownload", std::move(data));
  }

  Email& email_;
  const std::string user_;
  const EventPoster events_;
  ImapClient imap_;
  int total_ = 0;
  int failed_ = 0;
};

void Email::init(MailAccount account, const std::string& mode, EventPoster events) {
  const bool download = mode == "full" || !account.password.empty();
  auto task = [this, account = std::move(account), download, events] {
    count_ = 0;
    stop_ = false;
    if (download) Download(*this, account, events).syncMailbox();
  };
  queue_.addTask(trace_task(std::move(task), __FILE__, "Email::init", __LINE__));
}

}  // namespace lvrx
