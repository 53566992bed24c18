/*
 * Stores two lookups in one SQLite file: the URL for a content summary, and the avatar host for a
 * domain. Both kinds of store go through putPairs(), which writes a map in one transaction, and
 * single lookups go through selectText(). Avatar hosts also have an in-memory cache in front of
 * their table, which has to be changed under the database's lock to stay in step with it.
 */
#include "business/upload/tfiledbmanager.h"

#include <mutex>

#include "common/text.h"
#include "tdb/csqlitedb.h"

namespace lvrx {
namespace {

using sqlitedb::CSqliteDBStatement;

// The cache may outgrow its limit by the slack before it is trimmed: at 60 + 30 = 90 hosts it
// drops the least recently used ones down to 60.
constexpr size_t kCachedHosts = 60;
constexpr size_t kCachedHostsSlack = 30;

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS FileSummaryInfo(url text, summary text PRIMARY KEY);"
    "CREATE TABLE IF NOT EXISTS AvatarHost(host text, quarid text PRIMARY KEY);";

std::string domainOf(const std::string& address) {
  return substringAfter(address, "@", /*fromLast=*/true);
}

}  // namespace

TFileDBManagerImpl& TFileDBManagerImpl::getInstance() {
  static auto& instance = *new TFileDBManagerImpl;
  return instance;
}

TFileDBManagerImpl::TFileDBManagerImpl()
    : db_(std::make_unique<sqlitedb::CSqliteDB>()), avatarHosts_(kCachedHosts, kCachedHostsSlack) {
  db_->setSchemaBuilder([this] { db_->exec(kSchema); });
  db_->setDamagedFileDisposable();  // A cache of what the service knows.
}

TFileDBManagerImpl::~TFileDBManagerImpl() = default;

bool TFileDBManagerImpl::init(const std::string& folder) {
  // Held throughout, so that no getAvatarHost() can put a host from the old file into the cleared
  // cache.
  const std::scoped_lock lock(*db_);
  db_->close();
  avatarHosts_.clear();
  if (db_->open(folder + "/fileInfodb.sqlite") && db_->execSql(kSchema)) return true;
  // The file may have opened and only the schema failed; closing it makes isOpen() false for the
  // stores that test it.
  db_->close();
  return false;
}

std::string TFileDBManagerImpl::getUrl(const std::string& summary) {
  if (summary.empty()) return {};
  return selectText("SELECT url FROM FileSummaryInfo WHERE summary = ?", summary);
}

bool TFileDBManagerImpl::putUrl(const std::string& summary, const std::string& url) {
  return !summary.empty() && !url.empty() && putUrls({{summary, url}});
}

bool TFileDBManagerImpl::putUrls(const Pairs& urlBySummary) {
  return putPairs("INSERT OR REPLACE INTO FileSummaryInfo(summary,url) VALUES (?,?);",
                  urlBySummary);
}

// The result is keyed by URL, so when two summaries share one URL only the first pair read is
// kept. If a later batch fails, the pairs of earlier batches stay in `summaryByUrl`.
bool TFileDBManagerImpl::getUrls(const std::vector<std::string>& summaries, Pairs& summaryByUrl) {
  for (const auto& batch : sqlitedb::inBatches(summaries)) {
    const auto rows =
        db_->execQuerySql("SELECT url, summary FROM FileSummaryInfo WHERE summary IN" + batch);
    if (!rows) return false;
    while (rows->step() == CSqliteDBStatement::kRow) {
      summaryByUrl.emplace(rows->getText(0), rows->getText(1));
    }
  }
  return true;
}

bool TFileDBManagerImpl::putAvatarHost(const std::string& address, const std::string& host) {
  const std::string domain = domainOf(address);
  return !domain.empty() && !host.empty() && putAvatarHosts({{domain, host}});
}

bool TFileDBManagerImpl::putAvatarHosts(const Pairs& hostByDomain) {
  const std::scoped_lock lock(*db_);
  // While the database is closed nothing is cached, so a store that returns false for that reason
  // cannot be answered from memory later.
  if (db_->isOpen()) {
    for (const auto& [domain, host] : hostByDomain) avatarHosts_.insert(domain, host);
  }
  return putPairs("INSERT OR REPLACE INTO AvatarHost(quarid,host) VALUES (?,?);", hostByDomain);
}

std::string TFileDBManagerImpl::getAvatarHost(const std::string& address) {
  const std::string domain = domainOf(address);
  std::string host;
  if (domain.empty() || avatarHosts_.lookup(domain, host)) return host;
  // Without the lock, a putAvatarHosts() between the select and the insert would have its new host
  // overwritten in the cache by the old one.
  const std::scoped_lock lock(*db_);
  host = selectText("SELECT host FROM AvatarHost WHERE quarid = ?", domain);
  // A miss is cached as "" too, which saves the query next time; a later put replaces it and
  // init() clears it.
  avatarHosts_.insert(domain, host);
  return host;
}

// The map's key is bound first, so each statement must name its key column first, although the
// tables declare it last.
bool TFileDBManagerImpl::putPairs(const char* statement, const Pairs& pairs) {
  // Nothing to store counts as success, even while the database is closed.
  if (pairs.empty()) return true;
  if (!db_->isOpen()) return false;
  sqlitedb::Transaction transaction(*db_);
  for (const auto& [key, value] : pairs) {
    if (!db_->execSql({statement, key, value})) return false;
  }
  return transaction.commit();
}

std::string TFileDBManagerImpl::selectText(const char* query, const std::string& key) {
  const auto row = db_->execQuerySql({query, key});
  // A failed query, a missing row and a stored empty text all give "", and callers cannot tell
  // them apart.
  return row && row->step() == CSqliteDBStatement::kRow ? row->getText(0) : std::string();
}

}  // namespace lvrx
