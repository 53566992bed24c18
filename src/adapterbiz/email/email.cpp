#include "adapterbiz/email/email.h"

#include <algorithm>
#include <limits>

#include "adapterbiz/json/resultjson.h"
#include "chat/db/tdbimpl.h"
#include "common/json.h"
#include "common/text.h"

namespace lvrx {

int Email::stop() {
  stop_ = true;
  return count_;
}

Json::Value Email::getFolders() const {
  std::vector<EmailMergeItem> folders;
  LVRXDBImpl::getInstance().loadEmailsWithoutTime(rootPath_, folders);
  return toJsonArray(folders, [&](const EmailMergeItem& folder) {
    return jsonObject(
        {{"folder", folder.email.substr(rootPath_.size() + 1)}, {"count", folder.version}});
  });
}

Json::Value Email::getMails(const std::string& folder, int page, int count) const {
  const auto offset =
      std::clamp<int64_t>(int64_t{page} * count, -1, std::numeric_limits<int>::max());
  std::vector<EmailMergeItem> mails;
  LVRXDBImpl::getInstance().loadEmailMergeList(folderKey(folder), mails, count,
                                               static_cast<int>(offset));
  return toJsonArray(mails, [](const EmailMergeItem& mail) {
    return jsonObject({{"path", mail.email}, {"date", mail.time}, {"ext", mail.ext}});
  });
}

void Email::updateMailExt(const std::string& file, const std::string& ext) {
  LVRXDBImpl::getInstance().updateEmailMerge(file, ext);
}

std::string Email::folderKey(const std::string& folder) const {
  return rootPath_ + "/" + replaceAll(folder, "/", "%2F");
}

std::string Email::mailPath(const std::string& folder, uint32_t uid) const {
  return folderKey(folder) + std::to_string(uid) + ".eml";
}

}  // namespace lvrx
