#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What is said to an IMAP server and what it answers (RFC 3501). Its answers are not trusted.
namespace lvrx {

// "imaps://server:993", and "imap://server:port" for any other port. Nothing when `server` is
// neither a host name nor an IP address.
std::optional<std::string> imapServerUrl(const std::string& server, int port);

// Whether the command sent under `tag` succeeded. Nothing while its closing line has not arrived.
std::optional<bool> parseOutcome(std::string_view reply, std::string_view tag);

// The folders of a LIST reply that can hold mails, in its order and as the server spells them.
std::vector<std::string> parseFolderList(std::string_view reply);

// The numbers of a SEARCH reply, in its order. Whatever is no 32-bit number is skipped.
std::vector<uint32_t> parseUidList(std::string_view reply);

}  // namespace lvrx
