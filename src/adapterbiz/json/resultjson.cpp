/*
 * Builds the "code" and "desc" object that other answers extend, and the styled texts of plain
 * results and crypto results.
 */
#include "adapterbiz/json/resultjson.h"
#include "common/json.h"

namespace lvrx {

Json::Value errorToJsonValue(const TError& error, JsonMembers members) {
  Json::Value object = jsonObject({{"code", error.code}, {"desc", error.desc}});
  setJsonMembers(object, members);
  return object;
}

// Most commands end in a plain success, whose text is written once.
std::string errorToJson(const TError& error) {
  // Never deleted, so the text stays valid even for calls made while the program exits.
  static const std::string& kSuccess = *new std::string(styledJson(errorToJsonValue({})));
  // A success that carries a description is written out in full.
  if (error.code == kOk && error.desc.empty()) return kSuccess;
  return styledJson(errorToJsonValue(error));
}

std::string cryptoResultToJson(int code, const std::string& param1, const std::string& param2,
                               const std::string& param3) {
  return styledJson(
      jsonObject({{"code", code}, {"param1", param1}, {"param2", param2}, {"param3", param3}}));
}

}  // namespace lvrx
