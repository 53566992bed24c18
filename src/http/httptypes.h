#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace krel {

// Lines of the form "Name:value". A line with an empty value is left off the wire.
using HeaderLines = std::vector<std::string>;

// The text parts of a multipart form, sent in the order of their names.
using FormFields = std::map<std::string, std::string>;

// Told the bytes to move in all and the bytes moved so far. May be empty.
using ProgressFunction = std::function<void(double total, double now)>;

enum class HttpMethod { Get = 0, Post = 1, Put = 2 };

constexpr const char* methodText(HttpMethod method) {
  return method == HttpMethod::Get ? "GET" : method == HttpMethod::Post ? "POST" : "PUT";
}

inline constexpr int kDefaultTimeoutSeconds = 60;

// The result of an exchange is the reply's HTTP status or one of the negative codes.
inline constexpr int kHttpOk = 200;
inline constexpr int kHttpBadArgument = -1;
inline constexpr int kHttpTransferFailed = -2;
inline constexpr int kHttpCannotConnect = -3;
inline constexpr int kHttpTimedOut = -4;
inline constexpr int kHttpNoAccess = -5;  // Name resolution, TLS, or a scheme other than http(s).
inline constexpr int kHttpSocketNotReady = -6;
inline constexpr int kHttpFileMissing = -7;
inline constexpr int kHttpCancelled = -8;
inline constexpr int kHttpTooLarge = -9;  // The reply passed its size limit (replylimits.h).

}  // namespace krel
