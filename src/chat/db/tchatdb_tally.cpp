// The tally of counting rows: for each session and level, how many of its rows count by
// `unread::counts`. Triggers on each message table keep it in the statement that inserts, deletes
// or changes a row, whichever code runs the statement, so it is always the count of its rows; the
// recount reads it rather than walking them. Nothing else writes it.
#include <optional>
#include <string>
#include <vector>

#include "chat/db/tchatdb.h"
#include "chat/db/unreadrule.h"
#include "common/text.h"
#include "tlog/log.h"

namespace lvrx {
namespace {

// A level is '' for the top-level rows without mentions (those with mentions are few, and counted
// apart), or the parent's msgId for its replies, topic replies too.
constexpr const char* kTallyTable =
    "CREATE TABLE IF NOT EXISTS CountingRows( sessionId text NOT NULL COLLATE NOCASE,"
    " level text NOT NULL, rowCount int8 NOT NULL, PRIMARY KEY (sessionId, level)) WITHOUT ROWID";

// The columns that decide whether a row counts, and where.
constexpr const char* kCountedColumns =
    R"(sessionId, "from", msgType, bodyType, readed, aliveStatus, parentMsgId, atQuarids)";

// The level of the row that a trigger calls `row`.
std::string levelOf(std::string_view row) {
  return "coalesce(" + std::string(row) + ".parentMsgId, '')";
}

// Whether the row is tallied: it counts, at a level. A reply to "" has no level, as it counts in no
// thread.
std::optional<std::string> tallied(std::string_view row) {
  const std::optional<std::string> counting = unread::countingConditionOfRow(row);
  if (!counting) return std::nullopt;
  const std::string r = row.empty() ? "" : std::string(row) + ".";
  return "(" + r + "parentMsgId is null and " + r + "atQuarids is null or " + r +
         "parentMsgId <> '') and " + *counting;
}

std::string addOne(std::string_view row) {
  return "insert into CountingRows (sessionId, level, rowCount) values (" + std::string(row) +
         ".sessionId, " + levelOf(row) +
         ", 1) on conflict (sessionId, level) do update set rowCount = rowCount + 1;";
}

// A level that no row counts in has no entry, so the tally stays as small as what is unread.
std::string takeOne() {
  const std::string entry = "where sessionId = OLD.sessionId and level = " + levelOf("OLD");
  return "delete from CountingRows " + entry + " and rowCount <= 1; update CountingRows" +
         " set rowCount = rowCount - 1 " + entry + ";";
}

// The triggers of one message table, "%d" standing for its shard.
std::optional<std::vector<std::string>> triggers() {
  const std::optional<std::string> added = tallied("NEW"), taken = tallied("OLD");
  if (!added || !taken) return std::nullopt;
  const std::string create = "CREATE TRIGGER IF NOT EXISTS Message%d_tally_";
  const std::string changed = " AFTER UPDATE OF " + std::string(kCountedColumns) + " ON Message%d";
  return std::vector<std::string>{
      create + "insert AFTER INSERT ON Message%d WHEN " + *added + " BEGIN " + addOne("NEW") +
          " END",
      create + "delete AFTER DELETE ON Message%d WHEN " + *taken + " BEGIN " + takeOne() + " END",
      // A change is the row's leaving its level, if it counted, and its coming to its new one.
      create + "leave" + changed + " WHEN " + *taken + " BEGIN " + takeOne() + " END",
      create + "enter" + changed + " WHEN " + *added + " BEGIN " + addOne("NEW") + " END",
  };
}

}  // namespace

bool TChatDb::createTally() {
  const std::optional<std::vector<std::string>> made = triggers();
  const std::optional<std::string> counted = tallied("");
  if (!made || !counted) return false;
  const std::optional<int64_t> present = queryValue<int64_t>(
      "select count(*) from sqlite_master where (type = 'table' and name = 'CountingRows')"
      " or (type = 'trigger' and name glob 'Message*_tally_*')");
  if (!present) return false;
  const bool seed = *present != 1 + std::ssize(*made) * kShardCount;
  // Unlike the other schema statements, these are the program's own for every file: one that
  // fails means that counts would go wrong, and fails the opening.
  if (!execSql(kTallyTable) || (seed && !execSql("delete from CountingRows"))) return false;
  for (int shard = 0; shard < kShardCount; ++shard) {
    const std::string table = messageTable(shard);
    for (const std::string& trigger : *made) {
      if (!execSql(replaceAll(trigger, "%d", std::to_string(shard)))) return false;
    }
    // A session's rows are in one table; case aside, its id could send it to two.
    if (seed && !execSql("insert into CountingRows (sessionId, level, rowCount) select sessionId," +
                         levelOf(table) + ", count(*) from " + table + " where " + *counted +
                         " group by 1, 2 on conflict (sessionId, level)"
                         " do update set rowCount = rowCount + excluded.rowCount")) {
      return false;
    }
  }
  if (seed) LOG_INFO << sqlitedb::kLogPrefix << "counting rows tallied";
  return true;
}

std::optional<int64_t> TChatDb::countingRows(std::string_view sessionId,
                                             std::string_view parentId) {
  return queryValue<int64_t>(
      {"select coalesce((select rowCount from CountingRows where sessionId = ? and level = ?), 0)",
       sessionId, parentId});
}

}  // namespace lvrx
