// The progress of mail imports. A row without a time is a folder's.

#include "chat/db/tdbaccount.h"

namespace lvrx {
namespace {

using sqlitedb::escapeLike;
using sqlitedb::like;
using sqlitedb::Row;
using sqlitedb::Sql;

constexpr std::string_view kTable = "EmailMerge";
constexpr std::string_view kMailSuffix = ".eml";

Sql whereKey(std::string_view key) { return {"where email = ?", key}; }

// Nothing parts a folder's key from a UID, so only the digits tell the mails of "A" from those of
// "AB".
Sql whereMailOf(std::string_view folderKey) {
  const Sql uid("substr(email, length(?) + 1, length(email) - length(?) - ?)", folderKey, folderKey,
                kMailSuffix.size());
  return "where email" + like(escapeLike(folderKey) + "_%" + std::string(kMailSuffix)) + "and" +
         uid + "not glob '*[^0-9]*' and time > '1970-01-01 00:00:00'";
}

}  // namespace

bool AccountTables::saveEmailVersion(std::string_view folderKey, int version) {
  return !folderKey.empty() &&
         directoryDb().insertOrReplace(kTable, {{"email", folderKey}, {"version", version}}) > 0;
}

bool AccountTables::saveEmailMerge(const EmailMergeItem& mail) {
  sqlitedb::ColumnMap row{{"email", mail.email}, {"time", mail.time}};
  if (!mail.ext.empty()) row["ext"] = mail.ext;
  return !mail.email.empty() && directoryDb().insertOrReplace(kTable, row) > 0;
}

bool AccountTables::updateEmailMerge(std::string_view mailKey, std::string_view ext) {
  return directoryDb().update(kTable, {{"email", mailKey}, {"ext", ext}}, whereKey(mailKey)) > 0;
}

int AccountTables::loadEmailVersion(std::string_view folderKey) {
  const Sql query = "select version from EmailMerge" + whereKey(folderKey);
  return directoryDb().queryValue<int>(query).value_or(0);
}

void AccountTables::loadEmailsWithoutTime(std::string_view root, std::vector<EmailMergeItem>& out) {
  if (root.empty()) return;
  const auto read = [](const Row& row) {
    return EmailMergeItem{.email = row.getText(0), .version = row.getInt(1)};
  };
  const Sql query = "select email, version from EmailMerge where time is null and email" +
                    like(escapeLike(root) + "/%");
  directoryDb().queryList(query, read, out);
}

bool AccountTables::loadEmailMergeList(std::string_view key, std::vector<EmailMergeItem>& out,
                                       int limit, int offset) {
  if (key.empty()) return false;
  Sql query = "select email, ext, time from EmailMerge";
  query += key.ends_with(kMailSuffix) ? whereKey(key) : whereMailOf(key) + "order by time desc";
  if (limit > 0 && offset >= 0) query += {"limit ? offset ?", limit, offset};
  return directoryDb().forEachRow(query, [&](const Row& row) {
    out.push_back({.email = row.getText(0), .ext = row.getText(1), .time = row.getText(2)});
  });
}

}  // namespace lvrx
