#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "chat/db/tchatdb.h"
#include "chat/ftsdb/relationrow.h"
#include "tdb/csqlitedb.h"

namespace lvrx {

class TFtsIndexer;

// The full-text index of one account: the file "fts_ADDRESS.sqlite", which follows the account's
// chat database for as long as the handle lives. A file that is new, that has missed commits or
// that any operation finds damaged is filled from the chat database in the background.
//
// Any thread may call anything. When the file did not open, every operation gives false.
class TFtsHandle {
 public:
  using Texts = std::vector<std::string>;

  // `chat` must outlive the handle, and have no other.
  TFtsHandle(const std::string& address, const std::string& dataPath, TChatDb& chat);
  ~TFtsHandle();

  static std::string filePath(const std::string& address, const std::string& dataPath);

  // Waits until the index has caught up with the chat database.
  void drain();

  // --- Writing. Each call is one transaction. ---

  // Runs `deletes`, then stores `rows` in place of their older copies.
  bool write(const std::vector<TFtsHookDeleteOperation>& deletes,
             const std::vector<TFtsRelationRow>& rows);
  bool addRelatin(const std::vector<TFtsRelationRow>& rows) { return write({}, rows); }
  bool executeDeletes(const std::vector<TFtsHookDeleteOperation>& deletes) {
    return write(deletes, {});
  }
  // Sessions and groups go by their `masterId` alone.
  bool deleteRelation(const std::vector<TFtsTableRelation>& relations);
  // False for a mask that is empty or has a bit that is no kind.
  bool deleteRelationsByType(int32_t mask);

  // Empties the index and notes in the file that a full rebuild is due, so that one which the
  // process does not live to finish starts again at the next opening.
  bool clear();
  bool finishRebuild(int32_t mask);

  // --- Searching. `text` is an FTS5 query; one that FTS5 rejects is taken as plain words, and an
  // empty one finds nothing. An empty id or list is no condition. Results are appended. ---

  bool search(const std::string& text, int32_t mask, FtsRelationList& out) {
    return searchWithMaster(text, mask, "", "", out);
  }
  bool searchWithMaster(const std::string& text, int32_t mask, const std::string& masterId,
                        const std::string& subId, FtsRelationList& out);
  // The same rows' `objData` alone, each valid during its call only.
  bool forEachObjData(const std::string& text, int32_t mask, const std::string& masterId,
                      const std::function<void(std::string_view)>& visit);
  // Both give each row's `objData`, by its kind or by its `field_ext1`.
  bool searchGroupedByType(const std::string& text, int32_t mask, std::map<int32_t, Texts>& out);
  bool searchByExt(const std::string& text, int32_t kind, const Texts& extValues,
                   const std::string& masterId, std::map<std::string, Texts>& out);
  // The matching groups' rows of the chat database, as JSON texts.
  bool queryGroupInfosWithChatType(const std::string& text, const Texts& chatTypes, Texts& out);

  // Topics, then sessions with a contact, each with the number of its matching text and mail
  // messages. False when no message matches outside the groups that forbid searching.
  bool querySessions(const std::string& text, FtsRecordList& out);
  // Groups with the number of their matching members, then those that match by name alone.
  bool queryGroups(const std::string& text, FtsRecordList& out);
  // Topics whose title matches, then the others with the number of their matching receivers.
  bool queryTopics(const std::string& text, FtsRecordList& out);

 private:
  using Visitor = std::function<void(const sqlitedb::Row&)>;
  using VisitorWhile = std::function<bool(const sqlitedb::Row&)>;  // False: no further rows.

  // A search of `Relation`: "select `columns`" from the rows of `mask` that match, then `tail`.
  struct Match {
    const char* columns;
    int32_t mask;
    sqlitedb::Sql tail = {};
    bool namesOnly = false;  // Leaves out remarks and addresses.
  };

  bool openDB(const std::string& path);
  bool createTables();
  bool upgrade();
  // Has a file that opens but cannot be used emptied.
  void checkFileBroken();
  int32_t dueRebuild();

  bool removeRows(const std::vector<sqlitedb::Sql>& keyConditions);
  bool insertRow(const TFtsRelationRow& row);

  // Gives SQLite's result code, 0 when the query ran to its end. Visitors run under the index's
  // lock and must not use the chat database.
  int forEachRow(const sqlitedb::Sql& query, const Visitor& visit);
  int forEachRowWhile(const sqlitedb::Sql& query, const VisitorWhile& visit);
  bool forEachMatch(const std::string& text, const Match& match, const Visitor& visit);
  bool forEachMatchWhile(const std::string& text, const Match& match, const VisitorWhile& visit);
  // `objData` by `masterId` for all rows of `kind` that meet `condition`.
  std::map<std::string, std::string> objDataOf(int32_t kind, const sqlitedb::Sql& condition = {});
  Texts sessionsThatForbidSearch();

  const std::string address_;
  TChatDb& chat_;
  sqlitedb::CSqliteDB connection_;
  std::unique_ptr<TFtsIndexer> indexer_;  // Null when the file did not open.
};

}  // namespace lvrx
