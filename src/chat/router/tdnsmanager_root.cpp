// The root router document and its copy on disk.

#include <system_error>
#include <thread>

#include "chat/model/clientconfig.h"
#include "chat/router/routerdocument.h"
#include "chat/router/tdnsmanager.h"
#include "common/files.h"
#include "http/logmask.h"
#include "tlog/log.h"

namespace lvrx {

TDnsManager::~TDnsManager() {
  std::unique_lock lock(mutex_);
  loaderEnded_.wait(lock, [this] { return !loaderRunning_; });
}

std::string TDnsManager::get(const std::string& key) {
  const std::lock_guard lock(mutex_);
  if (!routerLoaded_) {
    const std::string rootUrl = config_.getDnsUrl();
    if (rootUrl.empty()) {
      LOG_WARNING << "Error: dns root url is empty, use preset dns cache";
      return presetUrl(key);
    }
    startLoad(rootUrl);
    if (routerMap_.empty()) {
      LOG_INFO << "use preset dns cache";
      return presetUrl(key);
    }
  }
  const auto entry = routerMap_.find(key);
  return entry == routerMap_.end() ? "" : entry->second;
}

void TDnsManager::load(const std::string& rootUrl) {
  const std::lock_guard lock(mutex_);
  startLoad(rootUrl);
}

void TDnsManager::waitForLoad(std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
  loaderEnded_.wait_for(lock, limit, [this] { return !loaderRunning_ || !routerMap_.empty(); });
}

void TDnsManager::startLoad(const std::string& rootUrl) {
  if (!loaderRunning_) {
    try {
      std::thread(&TDnsManager::loadRouter, this, rootUrl).detach();
      loaderRunning_ = true;
    } catch (const std::system_error& error) {
      LOG_ERROR << "failed to start the dns loader: " << error.what();
    }
  }
  if (routerMap_.empty()) parseResponse(readFile(cacheFilePath()).value_or(""));
}

void TDnsManager::loadRouter(const std::string& rootUrl) {
  std::string body;
  fetchRouterDocument(rootUrl + "/router/0", body);
  LOG_INFO << "DNSManager load response:" << krel::loggableReply(body);

  const std::lock_guard lock(mutex_);
  routerLoaded_ = parseResponse(body).isSuccess();
  if (routerLoaded_ && !writeFileAtomically(cacheFilePath(), body)) {
    LOG_ERROR << " failed to save dns cache. exception: cannot write " << cacheFilePath();
  }
  loaderRunning_ = false;
  loaderEnded_.notify_all();
}

TError TDnsManager::parseResponse(const std::string& text) {
  RouterDocument document;
  const TError result = parseRouterDocument(text, document);
  if (!result.isSuccess()) LOG_INFO << "TDnsManager::load:" << result.code;
  for (const auto& [key, url] : document.entries) routerMap_.emplace(key, url);
  return result;
}

std::string TDnsManager::presetUrl(const std::string& key) const {
  const std::map<std::string, std::string> preset = config_.getPresetDns();
  if (preset.contains(key)) return preset.at(key);
  LOG_WARNING << "Error: preset dns cache not found";
  return {};
}

// Without a download folder there is no copy: no file has the empty path.
std::string TDnsManager::cacheFilePath() const {
  const std::string folder = config_.getDownloadPath();
  return folder.empty() ? "" : joinPath(folder, "smartDns.json");
}

}  // namespace lvrx
