// The service's content store: a text under each key of an own address. These calls block.
#pragma once

#include <json/forwards.h>

#include <string>

#include "chat/codec/gatewayrequest.h"

namespace lvrx {

TError putCloudContent(IRequestHost& host, const std::string& myQuarid, const std::string& key,
                       const std::string& content);

TError deleteCloudContent(IRequestHost& host, const std::string& myQuarid, const std::string& key);

// Code 404 when there is no such text. It is "content" in the reply's "data".
TError getCloudContent(IRequestHost& host, const std::string& myQuarid, const std::string& key,
                       LinkChoice link, Json::Value& reply);

}  // namespace lvrx
