#include "chat/db/tdbcontact.h"

#include "chat/model/tcontact.h"
#include "tdb/columns.h"

namespace lvrx {
namespace {

using sqlitedb::field;
using sqlitedb::Row;
using sqlitedb::Sql;

constexpr std::string_view kTable = "Contact";

constexpr sqlitedb::Column<TContact> kColumns[] = {
    field<&TContact::quarid>("quarid"),
    field<&TContact::type>("type"),
    field<&TContact::myQuarid>("myQuarid"),
    field<&TContact::cardContent>("cardContent"),
    field<&TContact::myCardid>("myCardId"),
    field<&TContact::pubKey>("pubKey"),
    field<&TContact::isEmail>("isEmail"),
    field<&TContact::status>("status"),
    field<&TContact::src>("src"),
    field<&TContact::latestCardContent>("latestCardContent"),
    field<&TContact::ext>("ext"),
    field<&TContact::name>("name"),
    field<&TContact::namePinyin>("namePinyin"),
    field<&TContact::avatar>("avatar"),
    field<&TContact::title>("title"),
    field<&TContact::org>("org"),
    field<&TContact::srcUrl>("srcUrl"),
    field<&TContact::cardEdited>("cardEdited"),
    field<&TContact::userOrder>("userOrder"),
    field<&TContact::detailUrl>("detailUrl"),
};

constexpr sqlitedb::Column<TDepartment> kDepartmentColumns[] = {
    field<&TDepartment::deptName>("deptName"),
    field<&TDepartment::deptId>("deptId"),
    field<&TDepartment::deptOrder>("deptOrder"),
};

Sql wherePeer(std::string_view peer) { return {"where quarid = ?", peer}; }

Sql whereOwner(std::string_view myQuarid) { return {"where myQuarid = ?", myQuarid}; }

Sql whereSource(std::string_view myQuarid, ContactSource src) {
  return whereOwner(myQuarid) + Sql("and src = ?", src);
}

Sql whereDirectory(std::string_view myQuarid, std::string_view srcUrl) {
  return whereSource(myQuarid, ContactSource::OrgDirectory) + Sql("and srcUrl = ?", srcUrl);
}

// False when there is none.
bool findContacts(TChatDb& db, const Sql& condition, ContactList& out, bool includeGroups = false) {
  const auto read = [&](const Row& row) {
    return ContactTables::readContactRow(row, includeGroups, /*includeDeleted=*/false);
  };
  return db.queryList("select * from Contact" + condition, read, out);
}

}  // namespace

ContactPtr ContactTables::readContactRow(const Row& row, bool includeGroups, bool includeDeleted) {
  ContactPtr contact = sqlitedb::rowReader(kColumns)(row);
  if (contact->type < ContactType::Unknown || contact->type > ContactType::MailGroup) return {};
  if (contact->type == ContactType::Group && !includeGroups) return {};
  if (hasStatus(contact->status, kStatusDeleted) && !includeDeleted) return {};
  return contact;
}

bool ContactTables::queryContacts(TChatDb& db, const Sql& condition, ContactList& out) {
  return db.forEachRow("select * from Contact" + condition, [&](const Row& row) {
    ContactPtr contact = readContactRow(row, /*includeGroups=*/false, /*includeDeleted=*/false);
    if (contact) out.push_back(std::move(contact));
  });
}

bool ContactTables::saveContactList(const ContactList& contacts) {
  return writeByAccount(contacts, &TContact::myQuarid, [](TChatDb& db, const TContact& contact) {
    return contact.quarid.empty() || db.insertOrReplace(kTable, toColumns(kColumns, contact)) > 0;
  });
}

bool ContactTables::removeContactExtKey(std::string_view myQuarid, std::string_view peer,
                                        const std::string& key) {
  return chatDb(myQuarid).removeExtKey(kTable, wherePeer(peer), key);
}

bool ContactTables::setContactStatusBits(std::string_view myQuarid, std::string_view peer,
                                         int32_t bits, int32_t status) {
  return chatDb(myQuarid).execSql(
      Sql("update Contact set status = (status & ?) | ?", ~bits, status & bits) + wherePeer(peer));
}

bool ContactTables::deleteContact(std::string_view myQuarid, std::string_view peer) {
  return !peer.empty() && chatDb(myQuarid).deleteRows(kTable, wherePeer(peer)) > 0;
}

bool ContactTables::deleteContactsBySrc(std::string_view myQuarid, ContactSource src) {
  if (src < ContactSource::OrgDirectory || src > ContactSource::MailGroup) return false;
  return chatDb(myQuarid).execSql("delete from Contact" + whereSource(myQuarid, src));
}

bool ContactTables::getContact(std::string_view myQuarid, std::string_view peer, ContactPtr& out,
                               bool includeGroups, bool includeDeleted) {
  ContactPtr found;
  const Sql query = "select * from Contact" + wherePeer(peer);
  const bool ran = chatDb(myQuarid).forEachRow(query, [&](const Row& row) {
    if (ContactPtr contact = readContactRow(row, includeGroups, includeDeleted)) found = contact;
    out = found;
  });
  return ran && found;
}

void ContactTables::getContactsByQuarids(std::string_view myQuarid,
                                         const std::vector<std::string>& peers, ContactList& out) {
  findContacts(chatDb(myQuarid), "where quarid in" + Sql::list(peers), out);
}

bool ContactTables::getAccountContacts(std::string_view myQuarid, ContactList& out) {
  return findContacts(chatDb(myQuarid), whereOwner(myQuarid), out);
}

bool ContactTables::getContactsBySrc(std::string_view myQuarid, ContactSource src, ContactList& out,
                                     bool includeGroups) {
  return findContacts(chatDb(myQuarid), whereSource(myQuarid, src), out, includeGroups);
}

bool ContactTables::getAccountContactsByType(std::string_view myQuarid, ContactType type,
                                             ContactList& out, bool includeGroups) {
  const Sql condition = whereOwner(myQuarid) + Sql("and type = ?", type);
  return findContacts(chatDb(myQuarid), condition, out, includeGroups);
}

bool ContactTables::getContactsByType(std::string_view myQuarid, ContactType type,
                                      ContactList& out) {
  return queryContacts(chatDb(myQuarid), {"where type = ?", type}, out);
}

void ContactTables::getType5Contacts(const std::vector<std::string>& myQuarids, ContactList& out) {
  for (const std::string& myQuarid : myQuarids) {
    getAccountContactsByType(myQuarid, ContactType::MailGroup, out, /*includeGroups=*/false);
  }
}

void ContactTables::searchContacts(std::string_view myQuarid, std::string_view keyword,
                                   ContactList& out) {
  if (keyword.empty()) return;
  const Sql matches = sqlitedb::likeContaining(keyword);
  const Sql condition = "where name" + matches + "or namePinyin" + matches + "or quarid" + matches;
  findContacts(chatDb(myQuarid), condition + "order by quarid", out);
}

bool ContactTables::getOrgContactsByUrl(std::string_view myQuarid, std::string_view srcUrl,
                                        ContactList& out) {
  return findContacts(chatDb(myQuarid), whereDirectory(myQuarid, srcUrl), out);
}

bool ContactTables::getContactOrgs(std::string_view myQuarid, std::string_view srcUrl,
                                   std::vector<std::string>& out) {
  // Of several departments with one name, the one that sorts first counts.
  const Sql query = "select org from (select distinct org from Contact" +
                    whereDirectory(myQuarid, srcUrl) +
                    ") left join Department on deptName = org group by org"
                    " order by count(deptName) = 0, min(nullif(deptOrder, 0)) nulls last, org";
  return chatDb(myQuarid).queryList(
      query, [](const Row& row) { return row.getText(0); }, out);
}

bool ContactTables::getOrgContacts(std::string_view myQuarid, std::string_view srcUrl,
                                   std::string_view org, ContactList& out) {
  const Sql condition = whereDirectory(myQuarid, srcUrl) + Sql("and org = ?", org) +
                        "order by userOrder=0 asc, userOrder asc, namePinyin asc";
  return findContacts(chatDb(myQuarid), condition, out);
}

bool ContactTables::saveDepartmentList(std::string_view myQuarid,
                                       const DepartmentList& departments) {
  TChatDb& db = chatDb(myQuarid);
  return db.writeEach(departments, [&](const DepartmentPtr& department) {
    return !department ||
           db.insertOrReplace("Department", toColumns(kDepartmentColumns, *department)) > 0;
  });
}

bool ContactTables::deleteDepartments(std::string_view myQuarid,
                                      const std::vector<std::string>& deptIds) {
  TChatDb& db = chatDb(myQuarid);
  return db.writeEach(sqlitedb::inBatches(deptIds), [&](const Sql& ids) {
    return db.execSql("delete from Department where deptId in" + ids);
  });
}

}  // namespace lvrx
