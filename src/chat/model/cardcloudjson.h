// The JSON form of one card in the cloud copy that follows an account from device to device. It
// carries every field but `signature`.
#pragma once

#include <json/forwards.h>

#include <string>

#include "chat/model/tcard.h"
#include "common/terror.h"

namespace lvrx {

// Empty lists are left out.
Json::Value cardToCloudJson(const TCard& card);
std::string cardToCloudJsonText(const TCard& card);

// A missing "cardId" reads as 0 and a missing "editable" as true. The lists are appended to;
// empty texts are skipped.
void cardFromCloudJson(const Json::Value& object, TCard& card);

// Code 4, and `card` untouched, unless `text` is a JSON object.
TError cardFromCloudJsonText(const std::string& text, TCard& card);

}  // namespace lvrx
