// How the contact manager judges the replies that have passed parseServerResult. A "code" that is
// no number is -1.
#pragma once

#include <json/forwards.h>

#include "common/terror.h"

namespace lvrx {

inline constexpr char kServerError[] = "server error";

// A service's answer that it has nothing under the name asked for: no such address, no cloud copy.
inline constexpr int kServerNotFound = 404;

// For a reply that lacks one of its lists.
inline TError badListError() { return {kErrJson, "the json format is error"}; }

// 0 and 200 to 299: the request is done. 399 also counts as a success, but brings no data.
constexpr bool isDone(int code) {
  return code == kOk || (code >= kServerOk && code <= kLastServerOk);
}

// The reply's own code and message.
TError statedResult(const Json::Value& reply);

// A plain success for code 200, else the code with "server error". That may still count as a
// success, so ask `isPlainSuccess` before using the reply's data.
TError requireCode200(const Json::Value& reply);

inline bool isPlainSuccess(const TError& result) {
  return result.code == kOk && result.desc.empty();
}

}  // namespace lvrx
