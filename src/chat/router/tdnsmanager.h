#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "chat/model/fwd.h"
#include "chat/router/serviceurlstore.h"
#include "chat/router/tdnsloader.h"
#include "common/terror.h"

namespace lvrx {

class ClientConfig;
class DomainTables;

// The address router: tells at which URL a service is reached. Services are named by the keys of
// common/settings.h, and an unknown URL is the empty text. Any thread may call anything.
//
// The root router document lists the services that belong to no domain. For all others, the hosts
// service names the router domains that serve a mail domain; a router domain is the URL of a
// document of its own.
class TDnsManager {
 public:
  // Asks the service about an address and tells whether that succeeded. On success it has called
  // `saveQuaridDns`. It runs without any lock of the router and may call the router.
  using DetailFetcher = std::function<bool(const std::string& address)>;

  // `config` and `tables` (the database facade) must outlive the router. Destruction waits for a
  // root document that is being fetched.
  TDnsManager(const ClientConfig& config, DomainTables& tables, DetailFetcher fetchDetail);
  ~TDnsManager();

  // --- The root document. Only `waitForLoad` blocks. ---

  // Starts a `load` unless one has succeeded, and answers from what is known meanwhile: the copy
  // that the last run saved, or else the preset map. A key keeps its first URL for the whole run.
  std::string get(const std::string& key);
  // Fetches the document in the background, unless that is under way.
  void load(const std::string& rootUrl);
  // Waits while `get` has nothing to answer from and a fetch is under way.
  void waitForLoad(std::chrono::milliseconds limit);

  // --- The services of an address. These may block on the network. ---

  // Unless `localOnly`, an unknown address is looked up with the `DetailFetcher`.
  std::string getQuaridServiceUrl(const std::string& address, const std::string& key,
                                  bool localOnly);
  // For an address that may not be registered yet: the first host of its mail domain stands in.
  std::string getQuaridServiceUrlByHosts(const std::string& address, const std::string& key);
  // With `allowLoad`, a key that is not stored leads to `loadDomain`.
  std::string getDomainServiceUrl(const std::string& domain, const std::string& key,
                                  bool allowLoad);
  // Brings the router domain's stored document up to date, once in a run, and answers the failure
  // of that (5 for a time-out). Look the service up either way: an earlier run's document may
  // still serve.
  TError loadDomain(const std::string& domain);
  // Appends the router domains of the address's mail domain. A success without any means that the
  // service said there are none: the address is plain e-mail. Whenever it said nothing that can be
  // relied on, the result is code 4 and the next call asks again.
  TError getHostsOfQuaridFromServer(const std::string& address, std::vector<std::string>& hosts);

  // --- What is stored. These never touch the network. ---

  std::string getCachedQuaridServiceUrl(const std::string& address, const std::string& key);
  // The router domain that serves the address.
  std::string getDomainOfQuarid(const std::string& address);
  // Stores the record's router domain, public key and type.
  void saveQuaridDns(const std::string& address, const QuaridPtr& record);

 private:
  void loadRouter(const std::string& rootUrl);
  std::string presetUrl(const std::string& key) const;
  std::string cacheFilePath() const;
  // These two need `mutex_` held.
  void startLoad(const std::string& rootUrl);
  TError parseResponse(const std::string& text);

  const ClientConfig& config_;
  DomainTables& tables_;
  const DetailFetcher fetchDetail_;
  ServiceUrlStore store_;

  std::mutex mutex_;  // Guards the members below. Never held over a request.
  std::map<std::string, TDNSLoader> loaders_;
  std::map<std::string, std::vector<std::string>> hostsCache_;
  std::map<std::string, std::string> routerMap_;
  bool routerLoaded_ = false;
  bool loaderRunning_ = false;
  std::condition_variable loaderEnded_;
};

}  // namespace lvrx
