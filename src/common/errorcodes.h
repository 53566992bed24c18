#pragma once

// Result codes that mean the same in several layers. A code of one layer alone is declared there.
namespace lvrx {

inline constexpr int kOk = 0;
inline constexpr int kServerOk = 200;  // Success as the gateway and HTTP services report it.
inline constexpr int kLastServerOk = 299;
inline constexpr int kInProgress = 399;  // Accepted and still running; counts as success.

inline constexpr int kErrFailed = -1;
inline constexpr int kErrBadParameter = 3;
inline constexpr int kErrNoNetwork = 3;
inline constexpr int kErrJson = 4;  // Malformed JSON, or a reply without the data that it needs.
inline constexpr int kErrHttp = 4;
inline constexpr int kErrTimeout = 5;
inline constexpr int kErrDns = 14;        // No known host for a domain.
inline constexpr int kErrBadReply = 400;  // A gateway reply without a usable code.
inline constexpr int kErrNoPublicKey = 10004;
inline constexpr int kErrAddressIsEmail = 10005;
inline constexpr int kErrUnsupportedMessage = 10024;
// The group, or its kind, does not allow this: it has no key for its content, or takes no
// messages or joins.
inline constexpr int kErrGroupRefuses = 10032;
inline constexpr int kErrLocalDatabase = 10040;  // An account's database does not open.

}  // namespace lvrx
