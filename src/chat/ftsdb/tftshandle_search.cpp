#include <sqlite3.h>

#include "chat/ftsdb/sourcetables.h"
#include "chat/ftsdb/tftshandle.h"
#include "common/listlimit.h"
#include "common/text.h"

namespace lvrx {
namespace {

using sqlitedb::Row;
using sqlitedb::Sql;

// FTS5 recurses once for each operator of a query, without a limit. A longer text is plain words.
// It bounds how a query runs, and so stays here with it, not with the bounds of what stored texts
// cost (chat/model/leadingpart.h).
constexpr size_t kMaxQueryBytes = 16 * 1024;

struct SearchedColumn {
  const char* name;
  int32_t kinds;  // Searched when the mask has one of them.
  bool isName;
};

constexpr int32_t kKindsWithRemark = kFtsCard | kFtsGroupMember | kFtsContact | kFtsGroup;

constexpr SearchedColumn kSearchedColumns[] = {
    {"cField", kFtsAnyKind, true},
    {"cFieldPinyin", kFtsAnyKind & ~kFtsAnyMessage, true},  // Messages have none.
    {"rField", kKindsWithRemark, false},
    {"rFieldPinyin", kKindsWithRemark, false},
    {"sMasterId", kFtsContact, false},
};

// One MATCH for each column, so that all words of a query must stand in the same one.
Sql matchAnyColumn(const std::string& query, int32_t mask, bool namesOnly) {
  Sql anyOf;
  for (const SearchedColumn& column : kSearchedColumns) {
    if (!(column.kinds & mask) || (namesOnly && !column.isName)) continue;
    if (!anyOf.text().empty()) anyOf += "or";
    anyOf += column.name + Sql("MATCH ?", query);
  }
  return "(" + anyOf + ")";
}

// A query that finds each blank-separated word of `text` as it stands.
std::string quoteWords(const std::string& text) {
  std::string query;
  for (const std::string& word : splitString(text, ' ')) {
    if (!word.empty()) query += '"' + replaceAll(word, "\"", "\"\"") + "\" ";
  }
  return query;
}

// Rows past twice the limit of a list answer could not be shown, and are left unread: the search
// stops at the first row that does not fit.
class RowBudget {
 public:
  bool take(std::string_view objData) {
    if (used_ > 2 * kMaxListBytes) return false;
    used_ += objData.size();
    return true;
  }

 private:
  size_t used_ = 0;
};

Sql andEqualsIfSet(const char* column, const std::string& value) {
  return value.empty() ? Sql() : Sql("and") + column + Sql("= ?", value);
}

Sql andOneOfIfAny(const char* column, const std::vector<std::string>& values) {
  return values.empty() ? Sql() : Sql("and") + column + "in" + Sql::list(values);
}

}  // namespace

bool TFtsHandle::forEachMatch(const std::string& text, const Match& match, const Visitor& visit) {
  return forEachMatchWhile(text, match, [&](const Row& row) { return visit(row), true; });
}

bool TFtsHandle::forEachMatchWhile(const std::string& text, const Match& match,
                                   const VisitorWhile& visit) {
  if (!indexer_) return false;
  if (text.empty() || !(match.mask & kFtsAnyKind)) return true;
  const auto run = [&](const std::string& query) {
    return forEachRowWhile(Sql("select") + match.columns + "from Relation where" +
                               matchAnyColumn(query, match.mask, match.namesOnly) +
                               Sql("and type & ?", match.mask) + match.tail,
                           visit);
  };
  // FTS5 rejects a query at the first step, before any row.
  int code = text.size() <= kMaxQueryBytes ? run(text) : SQLITE_ERROR;
  if (code == SQLITE_ERROR) code = run(quoteWords(text));
  return code == SQLITE_OK || code == SQLITE_ERROR;
}

bool TFtsHandle::searchWithMaster(const std::string& text, int32_t mask,
                                  const std::string& masterId, const std::string& subId,
                                  FtsRelationList& out) {
  const Match match{"masterId, subId, type, objData", mask,
                    andEqualsIfSet("masterId", masterId) + andEqualsIfSet("subId", subId)};
  RowBudget budget;
  return forEachMatchWhile(text, match, [&](const Row& row) {
    if (!budget.take(row.getBlob(3))) return false;
    out.push_back(std::make_shared<TFtsTableRelation>(
        TFtsTableRelation{row.getText(0), row.getText(1), row.getInt(2), row.getText(3)}));
    return true;
  });
}

bool TFtsHandle::forEachObjData(const std::string& text, int32_t mask, const std::string& masterId,
                                const std::function<void(std::string_view)>& visit) {
  RowBudget budget;
  return forEachMatchWhile(text, {"objData", mask, andEqualsIfSet("masterId", masterId)},
                           [&](const Row& row) {
                             if (!budget.take(row.getBlob(0))) return false;
                             visit(row.getBlob(0));
                             return true;
                           });
}

bool TFtsHandle::searchGroupedByType(const std::string& text, int32_t mask,
                                     std::map<int32_t, Texts>& out) {
  RowBudget budget;
  return forEachMatchWhile(text, {"type, objData", mask}, [&](const Row& row) {
    if (!budget.take(row.getBlob(1))) return false;
    out[row.getInt(0)].push_back(row.getText(1));
    return true;
  });
}

bool TFtsHandle::searchByExt(const std::string& text, int32_t kind, const Texts& extValues,
                             const std::string& masterId, std::map<std::string, Texts>& out) {
  const Match match{"field_ext1, objData", kind,
                    Sql("and type = ?", kind) + andEqualsIfSet("masterId", masterId) +
                        andOneOfIfAny("field_ext1", extValues)};
  RowBudget budget;
  return forEachMatchWhile(text, match, [&](const Row& row) {
    if (!budget.take(row.getBlob(1))) return false;
    out[row.getText(0)].push_back(row.getText(1));
    return true;
  });
}

bool TFtsHandle::queryGroupInfosWithChatType(const std::string& text, const Texts& chatTypes,
                                             Texts& out) {
  std::vector<Sql> groups;
  const bool searched =
      forEachMatch(text, {"masterId, subId", kFtsGroup, "order by masterId"}, [&](const Row& row) {
        groups.emplace_back("where groupQuarid = ? and myQuarid = ?", row.getText(0),
                            row.getText(1));
      });
  for (const Sql& group : groups) {
    chat_.forEachRow("select * from GroupInfo" + group + andOneOfIfAny("chatType", chatTypes),
                     [&](const Row& row) { out.push_back(toObjData(rowToJson(row))); });
  }
  return searched;
}

}  // namespace lvrx
