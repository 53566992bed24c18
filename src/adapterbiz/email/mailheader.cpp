#include "adapterbiz/email/mailheader.h"

#include <mimetic/mimetic.h>

#include <algorithm>
#include <array>
#include <map>

#include "common/clock.h"
#include "common/text.h"

namespace lvrx {
namespace {

constexpr size_t kNotFound = std::string_view::npos;

// The parts of a date are told by their lengths.
constexpr size_t kShortDayLength = 1;
constexpr size_t kMonthLength = 3;
constexpr size_t kYearLength = 4;
constexpr size_t kTimeLength = 8;
constexpr size_t kDateLength = 19;

std::string monthNumber(std::string_view name) {
  constexpr std::array<std::string_view, 12> kMonths{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const auto month = std::ranges::find(kMonths, name);
  if (month == kMonths.end()) return "00";
  return formatString("%02td", month - kMonths.begin() + 1);
}

// All of the text when it has no `separator`.
std::string_view behindFirst(std::string_view text, char separator) {
  return text.substr(text.find(separator) + 1);
}

// The last value of each field, by its name in lower case. mimetic is not given the body, whose
// nested parts it would follow by recursion.
std::map<std::string, std::string> readFields(std::string_view message) {
  const size_t end = std::min(message.find("\r\n\r\n"), message.find("\n\n"));
  std::string header = std::string(message.substr(0, end)) + "\r\n\r\n";
  const mimetic::MimeEntity entity(header.begin(), header.end());

  std::map<std::string, std::string> fields;
  for (const mimetic::Field& field : entity.header()) fields[toLower(field.name())] = field.value();
  return fields;
}

std::string chooseDate(std::string_view date, std::string_view received) {
  for (const std::string_view field : {date, behindFirst(received, ';')}) {
    if (std::string normalized = normalizeDate(field); !normalized.empty()) return normalized;
  }
  return formatLocalTime(nowSeconds(), "%Y-%m-%d %H:%M:%S");
}

std::vector<std::string> textsInAngleBrackets(std::string_view text) {
  std::vector<std::string> found;
  for (size_t open = text.find('<'); open != kNotFound;) {
    const size_t close = text.find('>', open);
    if (close == kNotFound) break;
    found.emplace_back(text.substr(open + 1, close - open - 1));
    open = text.find('<', close);
  }
  return found;
}

}  // namespace

MailSummary summarizeMail(std::string_view message, const std::string& user) {
  auto fields = readFields(message);
  const std::vector<std::string> senders = parseAddressList(fields["from"]);
  std::vector<std::string> recipients = parseAddressList(fields["to"]);
  if (recipients.empty()) recipients = {user};

  const bool isMySelf = std::ranges::find(senders, user) != senders.end();
  const std::vector<std::string>& others = isMySelf ? recipients : senders;
  return {.date = chooseDate(fields["date"], fields["received"]),
          .other = others.empty() ? "" : others.back(),
          .subject = fields["subject"],
          .isMySelf = isMySelf};
}

std::vector<std::string> parseAddressList(std::string_view field) {
  const std::string text = replaceAll(replaceAll(field, "&gt;", ">"), "&lt;", "<");
  auto addresses = contains(text, "<") ? textsInAngleBrackets(text) : splitString(text, ',');
  std::ranges::transform(addresses, addresses.begin(), trimString);
  std::erase(addresses, "");
  return addresses;
}

std::string normalizeDate(std::string_view field) {
  if (const size_t comment = field.find('('); comment != kNotFound) {
    field = field.substr(0, comment - 1);
  }
  field = behindFirst(field, ',');
  const std::string_view withoutZone = field.substr(0, field.rfind(' ') + 1);

  std::string date;
  for (const std::string& token : splitString(withoutZone, ' ')) {
    switch (token.size()) {
      case kShortDayLength:
        date += "0" + token;
        break;
      case kMonthLength:
        date = monthNumber(token) + "-" + date;
        break;
      case kYearLength:
        date = token + "-" + date;
        break;
      case kTimeLength:
        date += " " + token;
        break;
      default:
        date += token;
    }
    if (date.size() > kDateLength) break;
  }
  return date.size() == kDateLength ? date : "";
}

}  // namespace lvrx
