#pragma once

#include <ostream>
#include <string>
#include <utility>

#include "common/errorcodes.h"

namespace lvrx {

// The result of an operation. Default-constructed, it is a success.
struct TError {
  TError() = default;
  TError(int code, std::string desc) : code(code), desc(std::move(desc)) {}

  int getCode() const { return code; }
  const std::string& getDesc() const { return desc; }

  // True for 0, for 200 to 299 and for 399.
  bool isSuccess() const {
    return code == kOk || (code >= kServerOk && code <= kLastServerOk) || code == kInProgress;
  }

  int code = kOk;
  std::string desc;
  std::string data;  // A reply's "data" as compact JSON; see parseServerResult().
};

inline std::ostream& operator<<(std::ostream& out, const TError& error) {
  return out << " [TError] code: " << error.code << " desc:" << error.desc;
}

}  // namespace lvrx
