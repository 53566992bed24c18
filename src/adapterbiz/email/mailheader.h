#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lvrx {

// What the index keeps of a mail.
struct MailSummary {
  std::string date;       // "YYYY-MM-DD HH:MM:SS", in the zone of whoever wrote it.
  std::string other;      // The last sender or, of the user's own mail, recipient; "" when none.
  std::string subject;    // Encoded words stay encoded.
  bool isMySelf = false;  // The user is among the senders.
};

// The date is that of "Date", or else of the last "Received", or else the present.
MailSummary summarizeMail(std::string_view message, const std::string& user);

// The addresses in angle brackets or, when there are none, those between the commas.
std::vector<std::string> parseAddressList(std::string_view field);

// "Tue, 15 Jan 2019 10:20:30 +0800 (CST)" becomes "2019-01-15 10:20:30". "" for another shape.
std::string normalizeDate(std::string_view field);

}  // namespace lvrx
