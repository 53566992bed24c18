// The tables of the chat database that are indexed, and how their rows become index rows.
#pragma once

#include <json/json.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "chat/ftsdb/relationrow.h"
#include "tdb/csqlitedbstatement.h"

namespace lvrx {

struct SourceTable {
  // The condition for the table's rows that are indexed under the kinds in `mask`.
  sqlitedb::Sql whereIndexed(int32_t mask) const;

  // None for a row that lacks a key, or whose content, ext or config should be JSON and is not.
  std::optional<TFtsRelationRow> buildRow(const Json::Value& source) const;

  // The object that buildRow takes, from a row of this table. The texts of a message's or a
  // topic's content come cut to the part that the index keeps, which is all that buildRow reads.
  Json::Value readSource(const sqlitedb::Row& row) const;

  std::string name;
  int32_t kinds;
  const char* masterColumn;
  const char* subColumn;
  bool (*fill)(const Json::Value& source, TFtsRelationRow& row);
};

const std::vector<SourceTable>& sourceTables();

// An object with a member for each column that is not NULL. A blob gives whether it has bytes.
Json::Value rowToJson(const sqlitedb::Row& row);

// Such an object as the text that the index stores and the searches answer.
std::string toObjData(const Json::Value& source);

}  // namespace lvrx
