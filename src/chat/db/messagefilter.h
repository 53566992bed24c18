#pragma once

#include <string>
#include <string_view>

#include "chat/db/tchatdb.h"
#include "chat/model/seqid.h"

namespace lvrx {

// "aliveStatus = N". The number stands in the text: SQLite picks a partial index only by a literal.
inline sqlitedb::Sql inState(AliveStatus state) {
  return "aliveStatus = " + std::to_string(toNumber(state));
}

// The order of a view's pages, oldest first. Local messages may share a seqId, since the numbers
// between two checkpoints run out: then they follow their time, and the order they were stored in.
inline constexpr std::string_view kPageOrder = "seqId, timestamp, rowid";
inline constexpr std::string_view kPageOrderNewestFirst = "seqId desc, timestamp desc, rowid desc";

// "seqId % 1000 = 0". The number stands in the text for the checkpoints' partial index.
inline sqlitedb::Sql isCheckpoint() { return "seqId % " + std::to_string(kSeqIdStep) + " = 0"; }

// Chooses among the messages of one session; each call narrows the choice. `MessageTables` explains
// the filters.
class MessageFilter {
 public:
  using Sql = sqlitedb::Sql;

  explicit MessageFilter(std::string_view sessionId)
      : table_(TChatDb::messageTable(sessionId)), condition_("where sessionId = ?", sessionId) {}

  MessageFilter& where(const Sql& test) {
    (condition_ += "and") += test;
    return *this;
  }
  MessageFilter& live() { return where("aliveStatus between 0 and 2"); }
  MessageFilter& liveUnless(bool includeAll) { return includeAll ? *this : live(); }
  MessageFilter& topLevel() { return where("parentMsgId is null"); }
  MessageFilter& under(std::string_view parentId) {
    return parentId.empty() ? topLevel() : where({"parentMsgId = ?", parentId});
  }
  MessageFilter& mentions(bool withMentions) {
    return where(withMentions ? "atQuarids is not null" : "atQuarids is null");
  }
  MessageFilter& ofType(BodyType type) { return where({"bodyType = ?", type}); }
  // The messages before the stored message `msgId` in the page order, or after it.
  MessageFilter& beyond(std::string_view msgId, bool older) {
    const Sql row =
        "(select seqId, timestamp, rowid from " + table_ + Sql("where msgId = ?)", msgId);
    // The first test lets SQLite walk the seqId index; the second orders equal numbers.
    const Sql bound = "(select seqId from " + table_ + Sql("where msgId = ?)", msgId);
    return where(Sql(older ? "seqId <=" : "seqId >=") + bound)
        .where(Sql(older ? "(seqId, timestamp, rowid) <" : "(seqId, timestamp, rowid) >") + row);
  }

  // `tail` is the ORDER BY and LIMIT.
  Sql select(std::string_view what, const Sql& tail = {}) const {
    return Sql("select") + what + "from" + table_ + condition_ + tail;
  }
  Sql rows(const Sql& tail = {}) const { return select("*", tail); }
  Sql update(const sqlitedb::ColumnMap& columns) const {
    return sqlitedb::buildUpdateSql(table_, columns, condition_);
  }
  // `assignments` is the program's own text, as "a = 1, b = c".
  Sql update(std::string_view assignments) const {
    return Sql("update " + table_ + " set " + std::string(assignments)) + condition_;
  }
  Sql remove() const { return "delete from " + table_ + condition_; }

 private:
  std::string table_;
  Sql condition_;
};

}  // namespace lvrx
