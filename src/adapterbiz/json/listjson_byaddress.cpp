// Search results by own address.

#include "adapterbiz/json/avatarurls.h"
#include "adapterbiz/json/listjson.h"
#include "adapterbiz/json/resultjson.h"
#include "common/json.h"
#include "common/jsonobject.h"

namespace lvrx {
namespace {

// `toRList` gives null where "rList" is to be left out. Each row counts as its objData, which is
// nearly all of it.
template <typename Rows, typename ToRList>
std::string answerByAddress(const TError& error, const std::map<std::string, Rows>& rowsByAddress,
                            ToRList toRList) {
  // Null until the first append turns it into an array, which is how the answer below tells that
  // there was no address.
  Json::Value data;
  // One budget serves all addresses, taken in the map's key order: once a row of one address does
  // not fit, later addresses still get their entry but no more rows.
  ListBudget budget;
  for (const auto& [address, rows] : rowsByAddress) {
    Json::Value& entry = data.append(jsonObject({{"quarid", address}}));
    // The test is for null, not for emptiness: an empty text or an empty array is still set as
    // "rList".
    if (Json::Value list = toRList(rows, budget); !list.isNull()) entry["rList"] = std::move(list);
  }
  Json::Value answer = errorToJsonValue(error, {{"data", data.isNull() ? "" : data}});
  markIfCut(answer, budget);
  return styledJson(answer);
}

template <typename Rows, typename Convert>
std::string rowsByAddressAnswer(const TError& error, const std::map<std::string, Rows>& rows,
                                Convert convert) {
  // The lambda holds `convert` by reference, which is fine as it runs before this call returns.
  return answerByAddress(error, rows, [&](const Rows& list, ListBudget& budget) {
    if (list.empty()) return Json::Value("");
    // Made an array from the start, so that an address whose first row is refused shows [] rather
    // than losing "rList" as a null would.
    Json::Value array(Json::arrayValue);
    for (const auto& row : list) {
      if (!budget.take(row->objData.size())) break;
      array.append(convert(row));
    }
    return array;
  });
}

// The list stays null until a group is appended, and null makes the caller leave "rList" out. Each
// group goes in as a string of styled JSON, not as a nested object.
Json::Value groupTextsWithAvatars(const std::vector<std::string>& texts, AvatarUrls& urls,
                                  ListBudget& budget) {
  Json::Value list;
  for (const std::string& text : texts) {
    // Counts the text as it came, before the avatar's address is added; a text that then proves to
    // be no object has used its share all the same.
    if (!budget.take(text.size())) break;
    Json::Value group = parseJsonOrNull(text);
    if (!group.isObject()) continue;
    group["groupAvatarUrl"] =
        urls.get(readString(group, "myQuarid"), readString(group, "groupQuarid"));
    list.append(styledJson(group));
  }
  return list;
}

}  // namespace

std::string relationListToJson(const TError& error,
                               const std::map<std::string, FtsRelationList>& relations) {
  return rowsByAddressAnswer(error, relations, [](const auto& row) {
    return jsonObject({{"masterId", row->masterId},
                       {"subId", row->subId},
                       {"type", row->type},
                       {"objData", row->objData}});
  });
}

std::string recordListToJson(const TError& error,
                             const std::map<std::string, FtsRecordList>& records) {
  return rowsByAddressAnswer(error, records, [](const auto& row) {
    return jsonObject(
        {{"recordCnt", row->recordCnt}, {"type", row->type}, {"objData", row->objData}});
  });
}

std::string groupInfosToJson(const TError& error,
                             const std::map<std::string, std::vector<std::string>>& groups) {
  // Shared by the groups of all addresses, so it has to live until the whole answer is built.
  AvatarUrls urls;
  return answerByAddress(error, groups, [&](const auto& texts, ListBudget& budget) {
    return groupTextsWithAvatars(texts, urls, budget);
  });
}

}  // namespace lvrx
