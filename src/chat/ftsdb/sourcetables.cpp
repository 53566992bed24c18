#include "chat/ftsdb/sourcetables.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "chat/db/tchatdb.h"
#include "chat/ftsdb/shortenedjson.h"
#include "chat/model/enums.h"
#include "chat/model/leadingpart.h"
#include "chat/model/member.h"
#include "chat/model/statusbits.h"
#include "common/json.h"

namespace lvrx {
namespace {

using Json::Value;
using sqlitedb::Sql;

// What a number, a flag or a null counts for in a budget of bytes.
constexpr size_t kScalarBytes = 8;
// What a text's quotes count for, and a member's name besides its own bytes: a search answers the
// content as a text, in which each quote takes two bytes. Brackets and commas count one byte each,
// so that no value, not even an empty one, is free.
constexpr size_t kQuotesBytes = 4;
constexpr size_t kNameBytes = kQuotesBytes + 1;
constexpr size_t kBracketsBytes = 2;
constexpr size_t kCommaBytes = 1;

// What `value` counts for in a budget of bytes: about what its compact JSON takes in an answer.
// Counting stops once it passes `most`, so that a value nested a thousand deep is not counted
// again at each of its levels.
size_t textBytes(const Value& value, size_t most = SIZE_MAX) {
  if (value.isString()) {
    const char* begin = nullptr;
    const char* end = nullptr;
    value.getString(&begin, &end);
    return static_cast<size_t>(end - begin) + kQuotesBytes;
  }
  if (!value.isObject() && !value.isArray()) return kScalarBytes;
  size_t bytes = kBracketsBytes;
  for (auto member = value.begin(); member != value.end() && bytes <= most; ++member) {
    bytes += kCommaBytes + textBytes(*member, most - bytes);
    if (value.isObject()) bytes += member.name().size() + kNameBytes;
  }
  return bytes;
}

void take(size_t& budget, size_t bytes) { budget -= std::min(budget, bytes); }

// Cuts `value` so that it counts for at most about `budget` (see textBytes), each text cut to its
// leading part: an object keeps its smaller members first, and `first` before all, and leaves out
// those whose name no longer fits; an array leaves out what no longer fits. True when anything was
// cut.
bool fitTexts(Value& value, size_t& budget, std::string_view first = {}) {
  if (value.isArray()) {
    take(budget, kBracketsBytes);
    Value fitted(Json::arrayValue);
    bool isCut = false;
    for (Value& element : value) {
      if (budget == 0) {
        isCut = true;
        break;
      }
      take(budget, kCommaBytes);
      isCut = fitTexts(fitted.append(std::move(element)), budget) || isCut;
    }
    value = std::move(fitted);
    return isCut;
  }
  if (value.isObject()) {
    take(budget, kBracketsBytes);
    std::vector<std::pair<size_t, std::string>> members;  // Bytes and name.
    for (auto member = value.begin(); member != value.end(); ++member) {
      std::string name = member.name();
      // Members larger than the budget keep their order: the first of them takes what is left.
      const size_t bytes = name == first ? 0 : name.size() + textBytes(*member, budget);
      members.emplace_back(bytes, std::move(name));
    }
    std::ranges::stable_sort(members, {}, &std::pair<size_t, std::string>::first);
    Value fitted(Json::objectValue);
    bool isCut = false;
    for (const auto& member : members) {
      const std::string& name = member.second;
      const size_t nameBytes = kCommaBytes + name.size() + kNameBytes;
      if (nameBytes >= budget) {
        isCut = true;
        continue;
      }
      take(budget, nameBytes);
      isCut = fitTexts(fitted[name] = std::move(value[name]), budget) || isCut;
    }
    value = std::move(fitted);
    return isCut;
  }
  const char* begin = nullptr;
  const char* end = nullptr;
  if (!value.isString() || !value.getString(&begin, &end)) {
    take(budget, kScalarBytes);
    return false;
  }
  const auto size = static_cast<size_t>(end - begin);
  const size_t room = budget > kQuotesBytes ? budget - kQuotesBytes : 0;
  const size_t kept = std::min({size, kLeadingTextBytes, room});
  if (kept < size) value = leadingPart({begin, size}, kept);
  take(budget, textBytes(value));
  return kept < size;
}

// The JSON object `json` with its texts fitted into `budget`, its member `first` before the
// others; a text that is no JSON object is cut to `budget`. None when nothing is cut. The JSON may
// be tens of megabytes: its long texts are cut before it is parsed, to a length that still decodes
// to more than the part kept.
std::optional<std::string> fittedJson(std::string_view json, size_t& budget,
                                      std::string_view first = {}) {
  if (json.size() <= std::min(budget, kLeadingTextBytes)) {  // No text in it is too long.
    take(budget, json.size());
    return std::nullopt;
  }
  const std::optional<std::string> shortened = shortenLongTexts(json, kLeadingTextBytes + 1);
  Value object = parseJsonOrNull(shortened ? *shortened : json);
  if (!object.isObject()) {
    std::string part = leadingPart(json, budget);
    take(budget, part.size());
    if (part.size() == json.size()) return std::nullopt;
    return part;
  }
  if (!fitTexts(object, budget, first)) return std::nullopt;
  return writeCompactJson(object);
}

// The JSON content `content` fitted into kIndexedContentBytes, the searchable text first.
std::optional<std::string> leadingContent(std::string_view content) {
  size_t budget = kIndexedContentBytes;
  return fittedJson(content, budget, content.find("\"text\"") != content.npos ? "text" : "desc");
}

// `source` with the names in `columns` cut to their leading parts, and the vCards in `cards`,
// for the index to store.
Value withLeadingNames(const Value& source, std::initializer_list<const char*> columns,
                       std::initializer_list<const char*> cards = {}) {
  Value cut = source;
  for (const char* column : columns) {
    const std::string_view name = readStringView(source, column);
    if (name.size() > kLeadingTextBytes) cut[column] = leadingPart(name);
  }
  for (const char* column : cards) {
    const std::string_view card = readStringView(source, column);
    if (card.size() > kLeadingTextBytes) cut[column] = leadingVCard(card);
  }
  return cut;
}

// `source` with its JSON content and ext fitted into their bounds, for the index to store.
Value withLeadingContent(const Value& source) {
  Value cut = source;
  const std::string_view content = readStringView(source, "content");
  if (std::optional<std::string> fitted = leadingContent(content)) cut["content"] = *fitted;
  size_t budget =
      kIndexedJsonBytes - std::min(kIndexedJsonBytes, readStringView(cut, "content").size());
  if (std::optional<std::string> fitted = fittedJson(readStringView(source, "ext"), budget)) {
    cut["ext"] = *fitted;
  }
  return cut;
}

// A message's row as the index keeps it: its content and ext fitted, and every other text that the
// sender writes (the name that he gives, the addresses that he mentions) by its leading part.
Value withLeadingMessage(const Value& source) {
  Value cut = withLeadingContent(source);
  for (auto member = source.begin(); member != source.end(); ++member) {
    const std::string name = member.name();
    const std::string_view text = readStringView(source, name);
    if (name != "content" && name != "ext" && text.size() > kLeadingTextBytes) {
      cut[name] = leadingPart(text);
    }
  }
  return cut;
}

// A card's and a contact's rows as the index keeps them: names, a contact's remark and vCards by
// their leading parts.
Value withLeadingCard(const Value& source) {
  return withLeadingNames(source, {"name", "namePinyin", "title", "org"}, {"content"});
}

Value withLeadingContact(const Value& source) {
  return withLeadingNames(source, {"name", "namePinyin", "title", "org", "ext"},
                          {"cardContent", "latestCardContent"});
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

// A card or a contact is found by its name as `cut` holds it.
void fillName(const Value& cut, TFtsRelationRow& row) {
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
  if (hasStatus(readInt(source, "status"), kStatusDeleted)) return true;
  fillName(cut, row);
  row.field_ext1 = readString(source, "type");
  return true;
}

// A topic costs the index, and every topic query that reads it, no more than a message does.
bool fillTopic(const Value& source, TFtsRelationRow& row) {
  if (isLive(source)) fillTitle(withLeadingContent(source), "title", "titlePinyin", row);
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
