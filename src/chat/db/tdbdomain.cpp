#include "chat/db/tdbdomain.h"

#include "chat/model/quarid.h"
#include "common/text.h"
#include "tdb/columns.h"

namespace lvrx {
namespace {

using sqlitedb::field;
using sqlitedb::rowReader;
using sqlitedb::Sql;

constexpr sqlitedb::Column<TDomain> kColumns[] = {
    field<&TDomain::domain>("domain"),
    field<&TDomain::contactSource>("contactSource"),
    field<&TDomain::friendlyDomain>("friendlyDomain"),
    field<&TDomain::activationMode>("activationMode"),
    field<&TDomain::status>("status"),
    field<&TDomain::contactWebSource>("contactWebSource"),
    field<&TDomain::defaultCardUrl>("defaultCardUrl"),
};

constexpr sqlitedb::Column<Quarid> kRouteColumns[] = {
    field<&Quarid::domain>("domain"),
    field<&Quarid::pubKey>("pubKey"),
    field<&Quarid::type>("type"),
};

bool writeDomains(TDBUserQuarid& db, const DomainList& domains, Sql (*statement)(const TDomain&)) {
  return !domains.empty() && db.writeEach(domains, [&](const DomainPtr& domain) {
    return !domain || db.execSql(statement(*domain));
  });
}

}  // namespace

bool DomainTables::saveDomainList(const DomainList& domains) {
  return writeDomains(directoryDb(), domains, [](const TDomain& domain) {
    return sqlitedb::buildInsertOrReplaceSql("Domain", toColumns(kColumns, domain));
  });
}

bool DomainTables::saveDomainStates(const DomainList& domains) {
  return writeDomains(directoryDb(), domains, [](const TDomain& domain) {
    return Sql(
        "insert into Domain (domain, activationMode, status) values (?, ?, ?) on conflict (domain)"
        " do update set activationMode = excluded.activationMode, status = excluded.status",
        domain.domain, domain.activationMode, domain.status);
  });
}

bool DomainTables::resetDomainStatus() {
  return directoryDb().execSql(
      {"update Domain set status = 0 where activationMode = ? and contactSource is null",
       ActivationMode::Organisation});
}

bool DomainTables::setVersion(int version) {
  return inDirectoryTransaction([&] {
    return directoryDb().execSql("delete from Version") &&
           directoryDb().insert("Version", {{"version", version}}) > 0;
  });
}

bool DomainTables::getDomain(std::string_view domain, DomainPtr& out) {
  return directoryDb().queryOne({"select * from Domain where domain = ?", domain},
                                rowReader(kColumns), out);
}

bool DomainTables::getDomainsByActivationMode(ActivationMode mode, DomainList& out) {
  return directoryDb().queryList({"select * from Domain where activationMode = ?", mode},
                                 rowReader(kColumns), out);
}

bool DomainTables::saveLvrxDns(std::string_view address, const QuaridPtr& record) {
  if (address.empty() || !record || record->domain.empty()) return false;
  sqlitedb::ColumnMap row = toColumns(kRouteColumns, *record);
  row["quarid"] = address;
  return directoryDb().insertOrReplace("LVRXDNS", row) > 0;
}

bool DomainTables::getLvrxDns(std::string_view address, QuaridPtr& out) {
  const Sql query("select domain, pubKey, type from LVRXDNS where quarid = ?", trimString(address));
  const auto read = [&](const sqlitedb::Row& row) {
    QuaridPtr record = rowReader(kRouteColumns)(row);
    record->quarid = address;
    return record;
  };
  return directoryDb().queryOne(query, read, out);
}

bool DomainTables::saveSmartDns(std::string_view routerDomain, int version,
                                const std::map<std::string, std::string>& urlsByKey) {
  TDBUserQuarid& db = directoryDb();
  return inDirectoryTransaction([&] {
    for (const auto& [key, url] : urlsByKey) {
      const sqlitedb::ColumnMap row{{"domain", routerDomain}, {"key", key}, {"url", url}};
      if (db.insert("SMARTDNS", row) == 0) return false;
    }
    return db.insertOrReplace("DNSVER", {{"domain", routerDomain}, {"ver", version}}) > 0;
  });
}

bool DomainTables::getDnsVersion(std::string_view routerDomain, int& version) {
  return directoryDb().queryInto({"select ver from DNSVER where domain = ?", routerDomain},
                                 version);
}

bool DomainTables::getSmartDnsUrl(std::string_view routerDomain, std::string_view serviceKey,
                                  std::string& url) {
  // Every document appends its rows, so the newest one counts.
  const Sql query("select url from SMARTDNS where domain = ? and key = ? order by rowid desc",
                  routerDomain, serviceKey);
  return !routerDomain.empty() && !serviceKey.empty() && directoryDb().queryInto(query, url);
}

}  // namespace lvrx
