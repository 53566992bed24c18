#pragma once

#include <json/json.h>

#include <string>

#include "common/jsonobject.h"
#include "common/terror.h"

// Converters come in three forms. "ToJsonValue" gives a JSON value and "ToJson" the styled text
// that JavaScript receives. "append" adds a record to the array `key` of an object, so that an
// empty list leaves no member behind.
namespace lvrx {

// "code" and "desc" of `error`, and the further members.
Json::Value errorToJsonValue(const TError& error, JsonMembers members = {});
std::string errorToJson(const TError& error);

// The answer of the crypto commands.
std::string cryptoResultToJson(int code, const std::string& param1, const std::string& param2 = {},
                               const std::string& param3 = {});

}  // namespace lvrx
