#pragma once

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

}  // namespace lvrx
