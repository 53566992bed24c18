#include "adapterbiz/vcard/cvcardcommandbiz.h"

#include "adapterbiz/json/listjson.h"
#include "adapterbiz/json/resultjson.h"
#include "adapterbiz/json/vcardjson.h"
#include "chat/model/vcard.h"

namespace lvrx {
namespace {

// A text that is no vCard is no error: the answer just lacks "vcard".
Answer vcardParse(const Request& request) {
  VCard card;
  if (!parseVCard(request.getStringParam("vcardContent"), card)) return TError();
  return errorToJsonValue({}, {{"vcard", vcardToJsonValue(card)}});
}

Answer vcardCreateFromVcf(const Request& request) {
  const bool saved =
      saveVCardFile(request.getStringParam("saveFilePath"), request.getStringParam("vcfContent"));
  return saved ? TError() : TError(kErrFailed, "create vcard failed.");
}

Answer vcardCreateFromJson(const Request& request) {
  const Params properties = request.findObject("vcard").value_or(Params());
  for (const std::string list : {"ADR", "EMAIL", "TEL"}) {
    if (properties.has(list) && !properties.isArray(list)) {
      return TError(kErrFailed, list + " field not array");
    }
  }
  VCard card;
  vcardFromJson(textToJsonValue(properties.toCompactText()), card);
  return errorToJsonValue({}, {{"vcard", jsonObject({{"content", vcardToString(card)}})}});
}

}  // namespace

CVCardCommandBiz::CVCardCommandBiz() {
  addCommands({
      {Command::vcardParse, vcardParse},
      {Command::vcardCreateFromVcf, vcardCreateFromVcf},
      {Command::vcardCreateFromJson, vcardCreateFromJson},
  });
}

}  // namespace lvrx
