#include "chat/ftsdb/sourcetables.h"

#include "chat/db/tchatdb.h"
#include "chat/ftsdb/shortenedjson.h"
#include "chat/model/enums.h"
#include "chat/model/member.h"
#include "chat/model/statusbits.h"
#include "common/json.h"

namespace lvrx {
namespace {

using Json::Value;
using sqlitedb::Sql;

// A message is found by the words of its first this many bytes of text (a topic by those of its
// title), and a search shows it with that part alone: what one message or topic costs every later
// search is bounded, whatever a peer sends.
constexpr size_t kMaxIndexedTextBytes = 64 * 1024;

// At most kMaxIndexedTextBytes of `text`, not ending inside a character.
std::string leadingPart(std::string_view text) {
  if (text.size() <= kMaxIndexedTextBytes) return std::string(text);
  size_t end = kMaxIndexedTextBytes;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return std::string(text.substr(0, end));
}

// Cuts each text in `value`, at any depth, to its leading part; true when one was cut.
bool cutLongTexts(Value& value) {
  if (value.isObject() || value.isArray()) {
    bool isCut = false;
    for (Value& member : value) isCut = cutLongTexts(member) || isCut;
    return isCut;
  }
  const char* begin = nullptr;
  const char* end = nullptr;
  if (!value.isString() || !value.getString(&begin, &end) ||
      static_cast<size_t>(end - begin) <= kMaxIndexedTextBytes) {
    return false;
  }
  value = leadingPart({begin, static_cast<size_t>(end - begin)});
  return true;
}

// The JSON content `content` with each of its texts, at any depth, cut to its leading part; none
// when nothing is cut. The content may be tens of megabytes: its long texts are cut before it is
// parsed, to a length that still decodes to more than the part kept.
std::optional<std::string> leadingContent(std::string_view content) {
  if (content.size() <= kMaxIndexedTextBytes) return std::nullopt;
  const std::optional<std::string> shortened = shortenLongTexts(content, kMaxIndexedTextBytes + 1);
  Value object = parseJsonOrNull(shortened ? *shortened : content);
  if (!object.isObject() || !cutLongTexts(object)) return std::nullopt;
  return writeCompactJson(object);
}

// `source` with each text in its JSON content cut to its leading part, for the index to store.
Value withLeadingContent(const Value& source) {
  const std::optional<std::string> content = leadingContent(readStringView(source, "content"));
  if (!content) return source;
  Value cut = source;
  cut["content"] = *content;
  return cut;
}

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

constexpr MessageKind kMessageKinds[] = {
    {BodyType::Text, kFtsTextMessage, messageText},
    {BodyType::File, kFtsFileMessage, fileDescription},
    {BodyType::Mail, kFtsMailMessage, mailSubject},
};

// The fill functions leave the texts of a hidden row empty, so that no search finds it.

bool fillMessage(const Value& source, TFtsRelationRow& row) {
  row.type = kFtsTextMessage;
  if (!isLive(source)) return true;
  const auto* kind = std::ranges::find(kMessageKinds, BodyType{readInt(source, "bodyType")},
                                       &MessageKind::bodyType);
  if (kind == std::end(kMessageKinds)) return false;
  std::optional<std::string> text = kind->searchableText(source);
  if (!text) return false;
  row.type = kind->kind;
  row.cField = leadingPart(*text);
  row.field_ext1 = readString(source, "bodyType");
  row.objData = toObjData(withLeadingContent(source));
  return true;
}

void fillTitle(const Value& source, const char* title, const char* pinyin, TFtsRelationRow& row) {
  row.cField = readString(source, title);
  row.cFieldPinyin = readString(source, pinyin);
  row.objData = toObjData(source);
}

void fillRemark(const Value& source, TFtsRelationRow& row) {
  row.rField = readString(source, "remarkName");
  row.rFieldPinyin = readString(source, "remarkNamePinYin");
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
  if (operateConfig.isNull()) return "";
  return textInJson(stringOf(operateConfig), "allowSearchChatInfo");
}

bool fillGroup(const Value& source, TFtsRelationRow& row) {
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
  if (MemberStatus{readInt(source, "status")} != MemberStatus::Active) return true;
  fillTitle(source, "memberName", "memberNamePinYin", row);
  fillRemark(source, row);
  return true;
}

bool fillCard(const Value& source, TFtsRelationRow& row) {
  fillTitle(source, "name", "namePinyin", row);
  row.sMasterId = row.masterId;
  return true;
}

bool fillContact(const Value& source, TFtsRelationRow& row) {
  if (hasStatus(readInt(source, "status"), kStatusDeleted)) {
    row.objData = toObjData(source);
    return true;
  }
  row.field_ext1 = readString(source, "type");
  return fillCard(source, row);
}

// `source` with its title and the texts of its content cut to their leading parts: a topic costs
// the index, and every topic query that reads it, no more than a message does.
Value withLeadingTopic(const Value& source) {
  Value topic = withLeadingContent(source);
  for (const char* name : {"title", "titlePinyin"}) {
    const std::string_view text = readStringView(topic, name);
    if (text.size() > kMaxIndexedTextBytes) topic[name] = leadingPart(text);
  }
  return topic;
}

bool fillTopic(const Value& source, TFtsRelationRow& row) {
  if (isLive(source)) fillTitle(withLeadingTopic(source), "title", "titlePinyin", row);
  return true;
}

std::vector<SourceTable> listSourceTables() {
  std::vector<SourceTable> tables{
      {"BizCard", kFtsCard, "quarid", "cardId", fillCard},
      {"GroupInfo", kFtsGroup, "groupQuarid", "myQuarid", fillGroup},
      {"Contact", kFtsContact, "quarid", "myQuarid", fillContact},
      {"Session", kFtsSession, "sessionId", "myQuarid", fillSession},
      {"GroupMember", kFtsGroupMember, "groupQuarid", "memberQuarid", fillMember},
      {"Topic", kFtsTopic, "sessionId", "myQuarid", fillTopic},
  };
  for (int shard = 0; shard < TChatDb::kShardCount; ++shard) {
    tables.push_back(
        {TChatDb::messageTable(shard), kFtsAnyMessage, "sessionId", "msgId", fillMessage});
  }
  return tables;
}

}  // namespace

Sql SourceTable::whereIndexed(int32_t mask) const {
  if (kinds != kFtsAnyMessage) return {"where ?", (kinds & mask) != 0};
  std::vector<BodyType> bodyTypes;
  for (const MessageKind& kind : kMessageKinds) {
    if (kind.kind & mask) bodyTypes.push_back(kind.bodyType);
  }
  return Sql("where msgType = ? and bodyType in", MsgType::Normal) + Sql::list(bodyTypes);
}

std::optional<TFtsRelationRow> SourceTable::buildRow(const Value& source) const {
  TFtsRelationRow row;
  row.masterId = readString(source, masterColumn);
  row.subId = readString(source, subColumn);
  row.type = kinds;
  if (row.masterId.empty() || row.subId.empty() || !fill(source, row)) return std::nullopt;
  return row;
}

const std::vector<SourceTable>& sourceTables() {
  // Never destroyed: indexers still run while the process exits.
  static const auto* const tables = new std::vector(listSourceTables());
  return *tables;
}

namespace {

// As rowToJson; a text in `cutColumn` is stored with its JSON content already cut, as
// withLeadingContent would cut it, and is never copied whole.
Value columnsToJson(const sqlitedb::Row& row, std::string_view cutColumn) {
  using Type = sqlitedb::Row::Type;
  Value object(Json::objectValue);
  for (int column = 0; column < row.columnCount(); ++column) {
    const Type type = row.columnType(column);
    if (type == Type::Null) continue;
    const std::string name = row.columnName(column);
    Value& value = object[name];
    if (type == Type::Integer) value = row.getInt64(column);
    if (type == Type::Real) value = row.getDouble(column);
    if (type == Type::Text) {
      const std::string_view text = row.getBlob(column);
      const std::optional<std::string> cut =
          name == cutColumn ? leadingContent(text) : std::nullopt;
      value = cut ? Value(*cut) : Value(text.data(), text.data() + text.size());
    }
    if (type == Type::Blob) value = !row.getBlob(column).empty();
  }
  return object;
}

}  // namespace

Value rowToJson(const sqlitedb::Row& row) { return columnsToJson(row, {}); }

Value SourceTable::readSource(const sqlitedb::Row& row) const {
  return columnsToJson(row, kinds == kFtsAnyMessage || kinds == kFtsTopic ? "content" : "");
}

std::string toObjData(const Value& source) { return jsonToString(source) + '\n'; }

}  // namespace lvrx
