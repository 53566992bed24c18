#include <set>

#include "chat/ftsdb/sourcetables.h"
#include "chat/ftsdb/tftshandle.h"
#include "common/json.h"
#include "common/text.h"

namespace lvrx {
namespace {

using sqlitedb::Row;
using sqlitedb::Sql;

constexpr char kByMaster[] = "group by masterId";

std::shared_ptr<TFtsRecord> makeRecord(std::string objData, int32_t type, int32_t count) {
  auto record = std::make_shared<TFtsRecord>();
  record->objData = std::move(objData);
  record->type = type;
  record->recordCnt = count;
  return record;
}

Sql ofMaster(const std::string& masterId) { return {"and master = ?", masterId}; }

int32_t countReceivers(const std::string& topicData, const std::set<std::string>& contacts) {
  const std::vector<std::string> listed =
      splitString(readString(parseJsonOrNull(topicData), "receiverQuarids"), ',');
  const std::set<std::string> receivers(listed.begin(), listed.end());
  return static_cast<int32_t>(std::ranges::count_if(
      receivers, [&](const std::string& receiver) { return contacts.contains(receiver); }));
}

}  // namespace

std::map<std::string, std::string> TFtsHandle::objDataOf(int32_t kind, const Sql& condition) {
  std::map<std::string, std::string> rows;
  forEachRow(Sql("select master, objData from RelationKey cross join Relation"
                 " on Relation.rowid = id where kind = ?",
                 kind) +
                 condition,
             [&](const Row& row) { rows[row.getText(0)] = row.getText(1); });
  return rows;
}

TFtsHandle::Texts TFtsHandle::sessionsThatForbidSearch() {
  Texts groups;
  for (const auto& row : objDataOf(kFtsGroup, {"and field_ext2 = ?", kSearchForbidden})) {
    groups.push_back(row.first);
  }
  Texts sessionIds;
  for (const Sql& batch : sqlitedb::inBatches(groups)) {
    chat_.forEachRow("select sessionId from Session where talkerQuarid in" + batch,
                     [&](const Row& row) { sessionIds.push_back(row.getText(0)); });
  }
  return sessionIds;
}

bool TFtsHandle::querySessions(const std::string& text, FtsRecordList& out) {
  std::map<std::string, int32_t> counts;
  const bool searched =
      forEachMatch(text, {"masterId, count(*)", kFtsTextMessage | kFtsMailMessage, kByMaster},
                   [&](const Row& row) { counts[row.getText(0)] = row.getInt(1); });
  if (!searched || text.empty()) return searched;
  for (const std::string& hidden : sessionsThatForbidSearch()) {
    std::erase_if(counts, [&](const auto& entry) { return equalsIgnoreCase(entry.first, hidden); });
  }

  for (const auto& [sessionId, count] : counts) {
    for (auto& [id, topic] : objDataOf(kFtsTopic, ofMaster(sessionId))) {
      out.push_back(makeRecord(std::move(topic), kFtsTopic, count));
    }
  }
  for (const auto& [sessionId, count] : counts) {
    Json::Value session;
    if (chat_.queryOne({"select Session.*, Contact.type as contactType from Session join Contact"
                        " on Session.talkerQuarid = Contact.quarid where sessionId = ?",
                        sessionId},
                       rowToJson, session)) {
      out.push_back(makeRecord(toObjData(session), kFtsSession, count));
    }
  }
  return !counts.empty();
}

bool TFtsHandle::queryGroups(const std::string& text, FtsRecordList& out) {
  std::set<std::string> found;
  const auto addByMembers = [&](const Row& members) {
    for (auto& [address, group] : objDataOf(kFtsGroup, ofMaster(members.getText(0)))) {
      found.insert(address);
      out.push_back(makeRecord(std::move(group), kFtsGroup, members.getInt(1)));
      out.back()->cField = members.getText(2);
      out.back()->cFieldPinyin = members.getText(3);
    }
  };
  const auto addByName = [&](const Row& group) {
    if (found.insert(group.getText(0)).second) {
      out.push_back(makeRecord(group.getText(1), kFtsGroup, 0));
    }
  };
  return forEachMatch(text,
                      {"masterId, count(*), cField, cFieldPinyin", kFtsGroupMember, kByMaster},
                      addByMembers) &&
         forEachMatch(text, {"masterId, objData", kFtsGroup}, addByName);
}

bool TFtsHandle::queryTopics(const std::string& text, FtsRecordList& out) {
  std::set<std::string> found;
  std::set<std::string> contacts;
  const auto addByTitle = [&](const Row& topic) {
    found.insert(topic.getText(0));
    out.push_back(makeRecord(topic.getText(1), kFtsTopic, 0));
  };
  if (!forEachMatch(text, {"masterId, objData", kFtsTopic}, addByTitle) ||
      !forEachMatch(text, {.columns = "masterId", .mask = kFtsContact, .namesOnly = true},
                    [&](const Row& contact) { contacts.insert(contact.getText(0)); })) {
    return false;
  }
  if (contacts.empty()) return true;

  for (auto& [sessionId, topic] : objDataOf(kFtsTopic)) {
    const int32_t count = found.contains(sessionId) ? 0 : countReceivers(topic, contacts);
    if (count > 0) out.push_back(makeRecord(std::move(topic), kFtsTopic, count));
  }
  return true;
}

}  // namespace lvrx
