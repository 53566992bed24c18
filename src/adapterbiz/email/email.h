#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "adapterbiz/email/mailaccount.h"
#include "adapterbiz/eventposter.h"
#include "common/task/taskqueue.h"

namespace lvrx {

// The import of one outside mailbox into a root folder: an ".eml" file for each mail, and an index
// of the mails and their folders in the directory database. Thread-safe.
class Email {
 public:
  explicit Email(std::string rootPath) : rootPath_(std::move(rootPath)) {}

  // Queues a download of the mails that are not indexed yet, behind any that is running. It
  // reports by "onSyncEmailDownload" events. Without a password it does nothing, unless `mode` is
  // "full".
  void init(MailAccount account, const std::string& mode, EventPoster events);

  // Ends the running download after the mail in progress. Gives the number handled so far.
  int stop();

  // [{"folder", "count"}] of the folders that were gone through; a "/" in a name is "%2F".
  Json::Value getFolders() const;

  // [{"path", "date", "ext"}], newest first. Pages count from 0; without a positive `count` there
  // is only one.
  Json::Value getMails(const std::string& folder, int page, int count) const;

  // `file` is the "path" of a mail.
  static void updateMailExt(const std::string& file, const std::string& ext);

 private:
  class Download;

  // The keys of the index. That of a mail is also the path of its file.
  std::string folderKey(const std::string& folder) const;
  std::string mailPath(const std::string& folder, uint32_t uid) const;

  const std::string rootPath_;
  std::atomic<int> count_ = 0;  // Mails that the latest download has fetched or found indexed.
  std::atomic<bool> stop_ = false;
  TaskQueue queue_{1, ""};  // Last, so that its task ends before the rest.
};

}  // namespace lvrx
