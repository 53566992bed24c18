#include "chat/contact/privatesettings.h"

#include "chat/api/contacterrors.h"
#include "chat/contact/cloudstore.h"
#include "chat/contact/contactstore.h"
#include "chat/model/quarid.h"
#include "common/json.h"
#include "common/scopeexit.h"
#include "common/task/trace.h"
#include "common/text.h"
#include "tlog/log.h"

namespace lvrx {
namespace {

std::string storedExt(const std::string& myQuarid) {
  const QuaridPtr account = db().getQuarid(myQuarid);
  return account ? account->ext : std::string();
}

TError resultFor(const std::string& value) {
  return value.empty() ? TError(kErrNoValue, "") : TError();
}

}  // namespace

TError PrivateSettings::upload(const std::string& myQuarid, const std::string& key,
                               const std::string& value) {
  return change(
      "uploadPrivateSetting", myQuarid, key,
      [&] { return db().setQuaridExtKey(myQuarid, key, value); },
      [=, this] { return putCloudContent(host_, myQuarid, key, value); });
}

TError PrivateSettings::remove(const std::string& myQuarid, const std::string& key) {
  return change(
      "deletePrivateSetting", myQuarid, key, [&] { return db().deleteQuaridExtKey(myQuarid, key); },
      [=, this] { return deleteCloudContent(host_, myQuarid, key); });
}

TError PrivateSettings::change(const std::string& operation, const std::string& myQuarid,
                               const std::string& key, const std::function<bool()>& store,
                               std::function<TError()> copy) {
  const std::string subject =
      "TContactManagerImpl::" + operation + " qurid:" + myQuarid + " key:" + key;
  const std::lock_guard lock(mutex_);
  if (!store()) {
    LOG_ERROR << subject << " failed";
    return {kErrChangeFailed, operation + " failed"};
  }
  const auto pending = uncopied_.emplace(toLower(myQuarid), key);
  copies_.addTask(trace_task([this, subject, pending, copy = std::move(copy)] {
    const ScopeExit done([&] {
      const std::lock_guard lock(mutex_);
      uncopied_.erase(pending);
    });
    if (const TError copied = copy(); !copied.isSuccess()) LOG_ERROR << subject << copied;
  }));
  LOG_INFO << subject << " succeed";
  return {};
}

TError PrivateSettings::get(const std::string& myQuarid, const std::string& key,
                            std::string& value) {
  if (const std::string ext = storedExt(myQuarid); !ext.empty()) {
    Json::Value settings;
    if (!parseJson(ext, settings).isSuccess()) {
      LOG_INFO << "TContactManagerImpl::getPrivateSetting quarid: " << myQuarid << " key: " << key
               << ", parse json failed";
      return syncFromCloud(myQuarid, key, value);
    }
    value = readString(settings, key);
    if (!value.empty()) return {};
  }
  syncFromCloud(myQuarid, key, value);
  return resultFor(value);
}

TError PrivateSettings::syncFromCloud(const std::string& myQuarid, const std::string& key,
                                      std::string& value) {
  // Until a change is copied, the cloud has the value that it replaced or deleted.
  const Name name(toLower(myQuarid), key);
  if (const std::lock_guard lock(mutex_); uncopied_.contains(name)) return {kErrNoValue, ""};

  LOG_INFO << "TContactManagerImpl::syncPrivateSettingFromCloud qurid:" << myQuarid;
  Json::Value reply;
  const TError answered = getCloudContent(host_, myQuarid, key, LinkChoice::Short, reply);
  if (!answered.isSuccess()) return answered;

  // A change made while the reply was awaited is newer than the reply.
  const std::lock_guard lock(mutex_);
  value = readString(parseJsonOrNull(storedExt(myQuarid)), key);
  if (value.empty() && !uncopied_.contains(name)) {
    value = readString(member(reply, "data"), "content");
    if (!value.empty()) db().setQuaridExtKey(myQuarid, key, value);
  }
  return resultFor(value);
}

}  // namespace lvrx
