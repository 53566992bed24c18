#pragma once

#include <map>
#include <mutex>
#include <string>

#include "common/lrucache.h"

namespace lvrx {

class DomainTables;

// The stored documents of the router domains, with a cache in front. Thread-safe.
class ServiceUrlStore {
 public:
  static constexpr int kNoVersion = -1;

  explicit ServiceUrlStore(DomainTables& tables) : tables_(tables) {}

  // Empty when unknown.
  std::string find(const std::string& domain, const std::string& key);
  int version(const std::string& domain);
  // False, with nothing changed, when the database refuses.
  bool save(const std::string& domain, int version, const std::map<std::string, std::string>& urls);

 private:
  static constexpr size_t kCacheSize = 100;
  static constexpr size_t kCacheSlack = 50;

  DomainTables& tables_;
  std::mutex refillMutex_;  // Keeps a lookup from caching a URL that `save` has just replaced.
  lru11::Cache<std::string, std::string> serviceUrlCache_{kCacheSize, kCacheSlack};
};

}  // namespace lvrx
