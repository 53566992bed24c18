// List events whose records are texts: the data holds each record as its styled JSON text.
#pragma once

#include <json/json.h>

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "adapterbiz/eventposter.h"

namespace lvrx {

// What a part of a list event is posted with, given whether it is the last part.
struct PartDelivery {
  EventReceipt receipt;
  EventLoss loss;
};
using PartDeliveries = std::function<PartDelivery(bool last)>;

// eventToJson(TextResponse, name, data) where `data` is `head` with the array `key` of `texts` (as
// JSON strings), but written record by record into the event's text: neither the data's tree nor
// its styled text is made, so a record of tens of megabytes is held once more, not several times.
// Each text is emptied once it is written.
std::string textListEventToJson(const char* name, const Json::Value& head, const char* key,
                                std::span<std::string> texts);

// Posts `texts` as postListInParts(head, key, texts, ...) posts them, each part a TextResponse
// event `name` written by textListEventToJson().
void postTextListInParts(const EventPoster& events, const char* name, const Json::Value& head,
                         const char* key, std::vector<std::string> texts,
                         const PartDeliveries& deliveries = {});

}  // namespace lvrx
