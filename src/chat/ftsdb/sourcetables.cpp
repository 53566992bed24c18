/*
 * Lists the tables that are indexed and turns a row of one into a row of the index. Each entry
 * names its key columns and a fill function. buildRow sets the keys and a default kind, then calls
 * that function, which adds the texts and the stored copy, or returns false when the row cannot be
 * indexed. whereIndexed gives the SQL condition that picks a table's rows for a mask of kinds.
 */
#include "chat/ftsdb/sourcetables.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "chat/db/tchatdb.h"
#include "chat/ftsdb/leadingrows.h"
#include "chat/model/enums.h"
#include "chat/model/leadingpart.h"
#include "chat/model/member.h"
#include "chat/model/statusbits.h"
#include "common/json.h"

namespace lvrx {
namespace {

using Json::Value;
using sqlitedb::Sql;

bool isLive(const Value& source) {
  return AliveStatus{readInt(source, "aliveStatus")} == AliveStatus::Live;
}

// None when `json` does not parse.
std::optional<std::string> textInJson(const std::string& json, std::string_view key) {
  const Value object = parseJsonOrNull(json);
  if (object.isNull()) return std::nullopt;
  return readString(object, key);
}

std::optional<std::string> messageText(const Value& source) {
  return textInJson(readString(source, "content"), "text");
}

std::optional<std::string> fileDescription(const Value& source) {
  return textInJson(readString(source, "content"), "desc");
}

// A mail without an ext has an empty subject and still gets a row; an ext that does not parse
// gives none, and so no row. The title in the ext comes first, and only when it is empty is the
// subject taken from emlBody, itself a JSON text inside the ext.
std::optional<std::string> mailSubject(const Value& source) {
  const std::string text = readString(source, "ext");
  if (text.empty()) return "";
  const Value ext = parseJsonOrNull(text);
  if (ext.isNull()) return std::nullopt;
  if (std::string title = readString(ext, "extTitle"); !title.empty()) return title;
  const Value body = parseJsonOrNull(readString(ext, "emlBody"));
  return readString(readArray(body, "subject")[0], "text");
}

struct MessageKind {
  BodyType bodyType;
  int32_t kind;
  std::optional<std::string> (*searchableText)(const Value& source);
};

// Both fillMessage and whereIndexed go by this table, so an entry added here is selected and
// filled alike. Its kind must also be a bit of kFtsAnyMessage, or olderCopies() would not remove
// the copies that the message has under other kinds.
constexpr MessageKind kMessageKinds[] = {
    {BodyType::Text, kFtsTextMessage, messageText},
    {BodyType::File, kFtsFileMessage, fileDescription},
    {BodyType::Mail, kFtsMailMessage, mailSubject},
};

// The fill functions leave the texts of a hidden row empty, so that no search finds it.

bool fillMessage(const Value& source, TFtsRelationRow& row) {
  // A message that is no longer live gets a row with only its keys, as a text message whatever its
  // body type was. Since olderCopies() covers all the message kinds, that row also replaces one
  // stored as a file or a mail.
  row.type = kFtsTextMessage;
  if (!isLive(source)) return true;
  const auto* kind = std::ranges::find(kMessageKinds, BodyType{readInt(source, "bodyType")},
                                       &MessageKind::bodyType);
  // A live message of a body type that is not in the table gives no row at all, unlike a hidden
  // one.
  if (kind == std::end(kMessageKinds)) return false;
  std::optional<std::string> text = kind->searchableText(source);
  if (!text) return false;
  row.type = kind->kind;
  row.cField = leadingPart(*text);
  row.field_ext1 = readString(source, "bodyType");
  row.objData = toObjData(withLeadingMessage(source));
  return true;
}

// A name is found by its leading part, and the row keeps its source with the names so cut, with a
// member's searchable content, which repeats the name, and with the group's and the members' cards,
// from which a group may take its name.
void fillTitle(const Value& source, const char* title, const char* pinyin, TFtsRelationRow& row) {
  row.cField = leadingPart(readStringView(source, title));
  row.cFieldPinyin = leadingPart(readStringView(source, pinyin));
  row.objData = toObjData(withLeadingNames(
      source, {title, pinyin, "remarkName", "remarkNamePinYin", "searchAbleContent"},
      {"groupCard", "creatorCard", "cardContent"}));
}

void fillRemark(const Value& source, TFtsRelationRow& row) {
  row.rField = leadingPart(readStringView(source, "remarkName"));
  row.rFieldPinyin = leadingPart(readStringView(source, "remarkNamePinYin"));
}

bool fillSession(const Value& source, TFtsRelationRow& row) {
  fillTitle(source, "title", "titlePinyin", row);
  row.field_ext1 = readString(source, "chatType");
  return true;
}

// The setting is in a JSON text inside the JSON text `configText`.
std::optional<std::string> allowSearchChatInfo(const std::string& configText) {
  const Value config = parseJsonOrNull(configText);
  if (config.isNull()) return std::nullopt;
  const Value& operateConfig = member(config, "operateConfig");
  // An absent setting and a broken one differ: without operateConfig the result is an empty
  // string, which fillGroup stores as forbidden, while JSON that does not parse gives none, and
  // the group gets no row.
  if (operateConfig.isNull()) return "";
  return textInJson(stringOf(operateConfig), "allowSearchChatInfo");
}

bool fillGroup(const Value& source, TFtsRelationRow& row) {
  // Only an N-group's config is read; for other chat types field_ext2 stays empty, which is not
  // the same as kSearchForbidden.
  if (ChatType{readInt(source, "chatType")} == ChatType::NGroup) {
    const std::optional<std::string> allowed = allowSearchChatInfo(readString(source, "config"));
    if (!allowed) return false;
    row.field_ext2 = allowed->empty() ? kSearchForbidden : *allowed;
  }
  fillTitle(source, "groupName", "groupNamePinyin", row);
  fillRemark(source, row);
  row.field_ext1 = readString(source, "groupType");
  return true;
}

bool fillMember(const Value& source, TFtsRelationRow& row) {
  // Returns true, not false, so that buildRow still gives a row under the member's keys, but one
  // without names or stored data.
  if (MemberStatus{readInt(source, "status")} != MemberStatus::Active) return true;
  fillTitle(source, "memberName", "memberNamePinYin", row);
  fillRemark(source, row);
  return true;
}

// A card or a contact is found by its name as `cut` holds it.
void fillName(const Value& cut, TFtsRelationRow& row) {
  // The names were cut by the caller, so the searchable text equals the name in objData. The
  // address is repeated in sMasterId to make it searchable, which a deleted contact, never coming
  // here, does not get.
  row.cField = readString(cut, "name");
  row.cFieldPinyin = readString(cut, "namePinyin");
  row.sMasterId = row.masterId;
}

bool fillCard(const Value& source, TFtsRelationRow& row) {
  const Value cut = withLeadingCard(source);
  row.objData = toObjData(cut);
  fillName(cut, row);
  return true;
}

bool fillContact(const Value& source, TFtsRelationRow& row) {
  const Value cut = withLeadingContact(source);
  row.objData = toObjData(cut);
  // Tested after objData is set: a deleted contact keeps its stored data but has no text to be
  // found by.
  if (hasStatus(readInt(source, "status"), kStatusDeleted)) return true;
  fillName(cut, row);
  row.field_ext1 = readString(source, "type");
  return true;
}

// A topic costs the index, and every topic query that reads it, no more than a message does.
bool fillTopic(const Value& source, TFtsRelationRow& row) {
  // The content and ext are fitted first, and fillTitle then cuts the names in that copy, so
  // objData has both bounds applied.
  if (isLive(source)) fillTitle(withLeadingContent(source), "title", "titlePinyin", row);
  return true;
}

// The two columns named after the kind form the row's key. buildRow reads them from the current
// row and ChangeWatcher from the former one, so they must be columns that identify the row in the
// index.
std::vector<SourceTable> listSourceTables() {
  std::vector<SourceTable> tables{
      {"BizCard", kFtsCard, "quarid", "cardId", fillCard},
      {"GroupInfo", kFtsGroup, "groupQuarid", "myQuarid", fillGroup},
      {"Contact", kFtsContact, "quarid", "myQuarid", fillContact},
      {"Session", kFtsSession, "sessionId", "myQuarid", fillSession},
      {"GroupMember", kFtsGroupMember, "groupQuarid", "memberQuarid", fillMember},
      {"Topic", kFtsTopic, "sessionId", "myQuarid", fillTopic},
  };
  // The messages are spread over several tables of the same shape, and each becomes an entry of
  // its own. Their kind is a mask of all the message kinds, which fillMessage narrows to one.
  for (int shard = 0; shard < TChatDb::kShardCount; ++shard) {
    tables.push_back(
        {TChatDb::messageTable(shard), kFtsAnyMessage, "sessionId", "msgId", fillMessage});
  }
  return tables;
}

}  // namespace

Sql SourceTable::whereIndexed(int32_t mask) const {
  // Such a table holds a single kind, so the condition is the same for all its rows: everything or
  // nothing. The mask kFtsFullRebuild, being -1, has every bit set and so selects each kind.
  if (kinds != kFtsAnyMessage) return {"where ?", (kinds & mask) != 0};
  std::vector<BodyType> bodyTypes;
  for (const MessageKind& kind : kMessageKinds) {
    // A mask with the bits of text and mail selects those two body types and leaves files out.
    if (kind.kind & mask) bodyTypes.push_back(kind.bodyType);
  }
  return Sql("where msgType = ? and bodyType in", MsgType::Normal) + Sql::list(bodyTypes);
}

std::optional<TFtsRelationRow> SourceTable::buildRow(const Value& source) const {
  TFtsRelationRow row;
  row.masterId = readString(source, masterColumn);
  row.subId = readString(source, subColumn);
  row.type = kinds;
  // The fill function runs last because it may read the keys, as fillName does, or replace the
  // kind set above. A row that lacks either key is refused before that, as it could not be told
  // apart from others when it is to be replaced or removed.
  if (row.masterId.empty() || row.subId.empty() || !fill(source, row)) return std::nullopt;
  return row;
}

// Built once, on the first call, and constant from then on. ChangeWatcher keeps pointers to the
// entries and RowChanges uses them as keys, so the entries must not move.
const std::vector<SourceTable>& sourceTables() {
  // Never destroyed: indexers still run while the process exits.
  static const auto* const tables = new std::vector(listSourceTables());
  return *tables;
}

}  // namespace lvrx
