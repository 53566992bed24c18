#include "chat/model/cardcloudjson.h"

#include <utility>
#include <vector>

#include "common/json.h"

namespace lvrx {
namespace {

constexpr std::pair<const char*, std::string TCard::*> kTexts[] = {
    {"quarid", &TCard::quarid}, {"name", &TCard::name},       {"namePinyin", &TCard::namePinyin},
    {"avatar", &TCard::avatar}, {"content", &TCard::content}, {"ext", &TCard::ext},
    {"title", &TCard::title},   {"org", &TCard::org},         {"birth", &TCard::birth},
    {"remark", &TCard::remark},
};

constexpr std::pair<const char*, std::vector<std::string> TCard::*> kLists[] = {
    {"address", &TCard::address},
    {"emails", &TCard::emails},
    {"phones", &TCard::phones},
};

}  // namespace

Json::Value cardToCloudJson(const TCard& card) {
  Json::Value object;
  for (const auto& [key, text] : kTexts) object[key] = card.*text;
  for (const auto& [key, list] : kLists) {
    if (!(card.*list).empty()) object[key] = toJsonArray(card.*list);
  }
  object["cardId"] = card.cardId;
  object["editable"] = card.editable;
  object["isDefault"] = card.isDefault;
  object["isOrg"] = card.isOrg;
  return object;
}

std::string cardToCloudJsonText(const TCard& card) { return styledJson(cardToCloudJson(card)); }

void cardFromCloudJson(const Json::Value& object, TCard& card) {
  for (const auto& [key, text] : kTexts) card.*text = readString(object, key);
  for (const auto& [key, list] : kLists) {
    for (std::string& item : stringsOf(member(object, key))) {
      if (!item.empty()) (card.*list).push_back(std::move(item));
    }
  }
  card.cardId = readInt(object, "cardId");
  card.editable = readBool(object, "editable", true);
  card.isDefault = readBool(object, "isDefault");
  card.isOrg = readBool(object, "isOrg");
}

TError cardFromCloudJsonText(const std::string& text, TCard& card) {
  Json::Value object;
  TError result = parseJsonObject(text, object);
  if (result.isSuccess()) cardFromCloudJson(object, card);
  return result;
}

}  // namespace lvrx
