#include "chat/db/tdbphonecontact.h"

#include "chat/db/cardfields.h"
#include "chat/model/tcontact.h"
#include "tdb/columns.h"

namespace lvrx {
namespace {

using sqlitedb::field;
using sqlitedb::Sql;

constexpr std::string_view kTable = "PhoneContact";

constexpr sqlitedb::Column<TPhoneContact> kColumns[] = {
    field<&TPhoneContact::phoneNumber>("phoneNumber"),
    field<&TContact::quarid>("quarid"),
    field<&TContact::name>("name"),
    field<&TContact::namePinyin>("namePinyin"),
    field<&TContact::avatar>("avatar"),
    field<&TContact::title>("title"),
    field<&TContact::org>("org"),
    field<&TContact::cardContent>("cardContent"),
    field<&TContact::myCardid>("myCardId"),
    field<&TContact::pubKey>("pubKey"),
    field<&TContact::isEmail>("isEmail"),
    field<&TContact::status>("status"),
    field<&TContact::src>("src"),
    field<&TContact::srcUrl>("srcUrl"),
    field<&TContact::latestCardContent>("latestCardContent"),
    field<&TContact::cardEdited>("cardEdited"),
    field<&TPhoneContact::readed>("readed"),
    field<&TContact::ext>("ext"),
};

Sql whereNumber(std::string_view phoneNumber) { return {"where phoneNumber = ?", phoneNumber}; }

Sql whereAddress(std::string_view quarid) { return {"where quarid = ?", quarid}; }

void followVCard(TContact& contact) {
  if (VCard vcard; parseVCard(contact.cardContent, vcard)) {
    takeCardFields(vcard, contact);
    contact.signature = vcard.mailSignature.m_value;
  }
}

PhoneContactPtr readPhoneContactRow(const sqlitedb::Row& row) {
  PhoneContactPtr contact = sqlitedb::rowReader(kColumns)(row);
  followVCard(*contact);
  return contact;
}

bool query(TDBUserQuarid& db, const Sql& condition, PhoneContactList& out) {
  return db.queryList("select * from PhoneContact" + condition, readPhoneContactRow, out);
}

PhoneContactList query(TDBUserQuarid& db, const Sql& condition) {
  PhoneContactList contacts;
  query(db, condition, contacts);
  return contacts;
}

}  // namespace

bool PhoneContactTable::savePhoneContactList(const PhoneContactList& contacts) {
  return contacts.empty() || replacePhoneContactList(contacts);
}

bool PhoneContactTable::replacePhoneContactList(const PhoneContactList& contacts) {
  TDBUserQuarid& db = directoryDb();
  return !contacts.empty() && db.writeEach(contacts, [&](const PhoneContactPtr& contact) {
    if (!contact) return true;
    followVCard(*contact);
    return db.replace(kTable, toColumns(kColumns, *contact)) > 0;
  });
}

bool PhoneContactTable::markPhoneContactsRead() {
  return directoryDb().execSql("update PhoneContact set readed = 1");
}

bool PhoneContactTable::deletePhoneContact(std::string_view phoneNumber, std::string_view quarid) {
  if (phoneNumber.empty() || quarid.empty()) return false;
  const Sql condition = whereNumber(phoneNumber) + Sql("and quarid = ?", quarid);
  return directoryDb().deleteRows(kTable, condition) > 0;
}

bool PhoneContactTable::deletePhoneContactsByNumber(std::string_view phoneNumber) {
  return !phoneNumber.empty() && directoryDb().deleteRows(kTable, whereNumber(phoneNumber)) > 0;
}

bool PhoneContactTable::deletePhoneContactsByQuarid(std::string_view quarid) {
  return !quarid.empty() && directoryDb().deleteRows(kTable, whereAddress(quarid)) > 0;
}

bool PhoneContactTable::getPhoneContactsByNumber(std::string_view phoneNumber,
                                                 PhoneContactList& out) {
  return query(directoryDb(), whereNumber(phoneNumber), out);
}

bool PhoneContactTable::getPhoneContactsByQuarid(std::string_view quarid, PhoneContactList& out) {
  return query(directoryDb(), whereAddress(quarid), out);
}

bool PhoneContactTable::getPhoneContactsByQuarids(const std::vector<std::string>& quarids,
                                                  PhoneContactList& out) {
  return query(directoryDb(), "where quarid in" + Sql::list(quarids), out);
}

PhoneContactList PhoneContactTable::getUnreadPhoneContacts() {
  return query(directoryDb(), "where readed = 0");
}

PhoneContactList PhoneContactTable::getReadPhoneContacts() {
  return query(directoryDb(), "where readed = 1");
}

PhoneContactList PhoneContactTable::getAllPhoneContacts() {
  return query(directoryDb(), "group by quarid");
}

void PhoneContactTable::searchPhoneContacts(std::string_view keyword, PhoneContactList& out) {
  if (keyword.empty()) return;
  const Sql matches = sqlitedb::likeContaining(keyword);
  const Sql condition = "where name" + matches + "or namePinyin" + matches + "or quarid" + matches +
                        "or phoneNumber" + matches;
  query(directoryDb(), condition + "group by quarid order by quarid", out);
}

}  // namespace lvrx
