#include "http/transfererror.h"

#include "http/httptypes.h"

namespace krel {

lvrx::TError transferError(int result, const std::string& server) {
  switch (result) {
    case kHttpTimedOut:
      return {lvrx::kErrTimeout, server + " did not answer in time"};
    case kHttpTooLarge:
      return {lvrx::kErrHttp, server + "'s reply is too large"};
    case kHttpBadArgument:
      return {lvrx::kErrHttp, "bad request to " + server};
    default:
      return result >= 0 ? lvrx::TError()
                         : lvrx::TError(lvrx::kErrHttp, server + " cannot be reached");
  }
}

}  // namespace krel
