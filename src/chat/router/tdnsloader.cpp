#include "chat/router/tdnsloader.h"

#include "chat/router/routerdocument.h"
#include "common/scopeexit.h"
#include "http/logmask.h"
#include "http/replylimits.h"
#include "http/transfererror.h"
#include "tlog/log.h"

namespace lvrx {

TError TDNSLoader::load() {
  std::unique_lock lock(mutex_);
  if (loaded_) return {};
  if (loading_) {
    loadEnded_.wait(lock, [this, seen = endedLoads_] { return endedLoads_ != seen; });
    return lastOutcome_;
  }
  loading_ = true;
  lock.unlock();

  TError outcome(kErrFailed, "the router document was not loaded");
  const ScopeExit wakeWaiters([&] {
    lock.lock();
    loaded_ = outcome.isSuccess();
    lastOutcome_ = outcome;
    loading_ = false;
    ++endedLoads_;
    loadEnded_.notify_all();
  });
  {
    // Others may wait on this load: the deadline of the command on whose thread it runs is not
    // theirs.
    const krel::SharedWork shared;
    outcome = fetchAndStore();
  }
  return outcome;
}

TError TDNSLoader::fetchAndStore() {
  std::string body;
  const int status =
      fetchRouterDocument(domain_ + "/" + std::to_string(store_.version(domain_)), body);
  LOG_INFO << "TDNSLoader load response:" << krel::loggableReply(body);
  if (status < 0) return krel::transferError(status, "the router");

  RouterDocument document;
  TError result = parseRouterDocument(body, document);
  if (result.isSuccess() && !document.version) result.code = kErrJson;
  if (!result.isSuccess()) {
    LOG_ERROR << "TDNSLoader::load:" << result.code;
    return {kErrJson, "the router document cannot be read"};
  }
  std::map<std::string, std::string> urls;
  for (const auto& [key, url] : document.entries) urls[key] = url;
  if (!store_.save(domain_, *document.version, urls)) return {kErrFailed, "local db error"};
  return {};
}

}  // namespace lvrx
