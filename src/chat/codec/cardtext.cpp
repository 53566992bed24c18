#include "chat/codec/cardtext.h"

#include <utility>

#include "chat/model/tcard.h"
#include "chat/model/vcard.h"
#include "common/pinyin.h"

namespace lvrx {
namespace {

constexpr std::pair<VCardProperty VCard::*, std::string TCard::*> kTexts[] = {
    {&VCard::name, &TCard::name},
    {&VCard::photo, &TCard::avatar},
    {&VCard::org, &TCard::org},
    {&VCard::title, &TCard::title},
    {&VCard::note, &TCard::remark},
    {&VCard::birthday, &TCard::birth},
    {&VCard::mailSignature, &TCard::signature},
};

constexpr std::pair<std::vector<VCardProperty> VCard::*, std::vector<std::string> TCard::*>
    kLists[] = {
        {&VCard::emails, &TCard::emails},
        {&VCard::addresses, &TCard::address},
        {&VCard::phones, &TCard::phones},
};

TError badVCard() { return {kErrBadVCard, "vcard parsed failed"}; }

}  // namespace

TError parseCardFromVCard(const std::string& text, CardPtr& card) {
  // `text` may belong to the card that is being replaced.
  const CardPtr replaced = std::exchange(card, std::make_shared<TCard>());
  VCard vcard;
  if (!parseVCard(text, vcard)) return badVCard();

  for (const auto& [property, field] : kTexts) (*card).*field = (vcard.*property).m_value;
  for (const auto& [properties, field] : kLists) {
    for (const VCardProperty& each : vcard.*properties) ((*card).*field).push_back(each.m_value);
  }
  card->content = text;
  card->isOrg = !card->org.empty();
  if (!card->name.empty()) card->namePinyin = textToPinyin(card->name);
  return {};
}

TError cardToVCardText(const CardPtr& card, std::string& text) {
  if (!card) return badVCard();
  VCard vcard;
  for (const auto& [property, field] : kTexts) (vcard.*property).m_value = (*card).*field;
  for (const auto& [properties, field] : kLists) {
    for (const std::string& each : (*card).*field) (vcard.*properties).push_back({.m_value = each});
  }
  text = vcardToString(vcard);
  return {};
}

}  // namespace lvrx
