#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/lrucache.h"

namespace sqlitedb {
class CSqliteDB;
}

namespace lvrx {

// The file-summary database, "fileInfodb.sqlite": the URL under which a content is already stored,
// and the avatar host of each domain. Thread-safe. Until init() succeeds, lookups answer "" and
// stores false.
class TFileDBManager {
 public:
  using Pairs = std::map<std::string, std::string>;

  virtual ~TFileDBManager() = default;

  // Opens or creates the database in `folder`. A damaged file starts afresh. May be called again.
  virtual bool init(const std::string& folder) = 0;

  virtual std::string getUrl(const std::string& summary) = 0;
  // False when either text is empty.
  virtual bool putUrl(const std::string& summary, const std::string& url) = 0;
  virtual bool putUrls(const Pairs& urlBySummary) = 0;
  // Adds the known ones to `summaryByUrl`, whose entries keep their values.
  virtual bool getUrls(const std::vector<std::string>& summaries, Pairs& summaryByUrl) = 0;

  // Stores the host for the domain of `address`, the text after its last "@". False when the
  // domain or the host is empty.
  virtual bool putAvatarHost(const std::string& address, const std::string& host) = 0;
  virtual bool putAvatarHosts(const Pairs& hostByDomain) = 0;
  virtual std::string getAvatarHost(const std::string& address) = 0;
};

class TFileDBManagerImpl final : public TFileDBManager {
 public:
  static TFileDBManagerImpl& getInstance();

  TFileDBManagerImpl();
  ~TFileDBManagerImpl() override;

  bool init(const std::string& folder) override;
  std::string getUrl(const std::string& summary) override;
  bool putUrl(const std::string& summary, const std::string& url) override;
  bool putUrls(const Pairs& urlBySummary) override;
  bool getUrls(const std::vector<std::string>& summaries, Pairs& summaryByUrl) override;
  bool putAvatarHost(const std::string& address, const std::string& host) override;
  bool putAvatarHosts(const Pairs& hostByDomain) override;
  std::string getAvatarHost(const std::string& address) override;

 private:
  bool putPairs(const char* statement, const Pairs& pairs);
  std::string selectText(const char* query, const std::string& key);

  // Its lock also keeps the cache in step with the table.
  const std::unique_ptr<sqlitedb::CSqliteDB> db_;
  lru11::Cache<std::string, std::string> avatarHosts_;
};

}  // namespace lvrx
