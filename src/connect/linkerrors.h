#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/terror.h"

// The result codes of the link layer, besides the common ones.
namespace lvrx {

inline constexpr int kErrLoginNotSent = 1;
inline constexpr int kErrLoginFailed = 2;
inline constexpr int kErrLink = 3;  // A frame was not built or not written, or a logout not done.
inline constexpr int kErrNoSession = 6;
inline constexpr int kErrNotConnected = 13;
inline constexpr int kErrStillWaiting = -100;  // A wait ran out before there was any outcome.

// The gateway's two ways to refuse an address.
inline constexpr int kErrForbidden = 403;
inline constexpr int kErrNotAcceptable = 406;

// The connection was lost before the reply came.
inline constexpr int kErrConnectionLost = 456;

inline TError encodeFailure() { return {kErrLink, "failed to encode data"}; }

// What one thing handed over to a receiver may have: a receiver takes frames up to 20 MiB, and the
// rest is room for the event around it.
inline constexpr uint64_t kMostHandedOverSize = 19 * 1024 * 1024;

// A frame too large to be delivered to its receiver, or to be received here; code kErrLink.
inline constexpr std::string_view kTooLargeToDeliver = "packet too large to deliver, size:";
inline constexpr std::string_view kTooLargeToReceive = "packet too large to receive, size:";

inline TError tooLargeToDeliver(uint64_t size) {
  return {kErrLink, std::string(kTooLargeToDeliver) + std::to_string(size)};
}

// The reply that the gateway could not hand over, in its place.
inline std::string tooLargeReply(uint64_t size) {
  return R"({"code":)" + std::to_string(kErrLink) + R"(,"message":")" +
         std::string(kTooLargeToReceive) + std::to_string(size) + R"(","data":"{}"})";
}

inline bool isTooLargeReply(const TError& result) {
  return result.code == kErrLink && result.desc.starts_with(kTooLargeToReceive);
}

}  // namespace lvrx
