#include "chat/router/tdnsloader.h"

#include "chat/router/routerdocument.h"
#include "common/scopeexit.h"
#include "tlog/log.h"

namespace lvrx {

void TDNSLoader::load() {
  std::unique_lock lock(mutex_);
  if (loaded_) return;
  if (loading_) {
    loadEnded_.wait(lock, [this, seen = endedLoads_] { return endedLoads_ != seen; });
    return;
  }
  loading_ = true;
  lock.unlock();

  bool stored = false;
  const ScopeExit wakeWaiters([&] {
    lock.lock();
    loaded_ = stored;
    loading_ = false;
    ++endedLoads_;
    loadEnded_.notify_all();
  });
  stored = fetchAndStore();
}

bool TDNSLoader::fetchAndStore() {
  const std::string body =
      fetchRouterDocument(domain_ + "/" + std::to_string(store_.version(domain_)));
  LOG_INFO << "TDNSLoader load response:" << body;

  RouterDocument document;
  TError result = parseRouterDocument(body, document);
  if (result.isSuccess() && !document.version) result.code = kErrJson;
  if (!result.isSuccess()) {
    LOG_ERROR << "TDNSLoader::load:" << result.code;
    return false;
  }
  std::map<std::string, std::string> urls;
  for (const auto& [key, url] : document.entries) urls[key] = url;
  return store_.save(domain_, *document.version, urls);
}

}  // namespace lvrx
