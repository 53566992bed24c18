#pragma once

#include <string>

#include "common/terror.h"

namespace lvrx {

// The client of the address-status service. Requests are signed with the status secret of the
// settings and block until they are answered. Code 14 when the service is unknown, 4 for a reply
// without a code, else the service's own code and message.
class QuaridStatus {
 public:
  QuaridStatus() = delete;

  // `status` becomes -1 when the service refuses, and is left alone when it does not answer.
  static TError getQuaridStatus(const std::string& quarid, int& status);

  // Sets whether others can find the address by searching.
  static TError updateQuaridStatus(const std::string& quarid, int searchStatus);
};

}  // namespace lvrx
