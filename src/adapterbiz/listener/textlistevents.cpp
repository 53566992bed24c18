#include "adapterbiz/listener/textlistevents.h"

#include <algorithm>
#include <mutex>
#include <string_view>

#include "adapterbiz/json/listjson.h"
#include "common/json.h"

namespace lvrx {
namespace {

// Texts are escaped in pieces of about this many bytes, so that no escaped copy of a whole one is
// made.
constexpr size_t kPiece = size_t{64} << 10;
// The library's right margin: a list of texts that is shorter stands on one line.
constexpr size_t kRightMargin = 74;
constexpr std::string_view kPlaceholder = "null";
// The list's brackets, separators and quotes as they stand in the event's text, escaped once.
constexpr std::string_view kListOpen = R"(\n\t[\n\t\t)";
constexpr std::string_view kListSeparator = R"(,\n\t\t)";
constexpr std::string_view kListClose = R"(\n\t])";
constexpr std::string_view kQuote = R"(\")";
// What follows the response's text: it is the last member.
constexpr std::string_view kEventEnd = "\"\n}\n";

bool isContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Hands `each` what appendJsonString() writes of `text`, without the quotes, piece by piece. A
// piece ends before a byte that begins a sequence, so that each is escaped as the whole would be.
template <typename Each>
void forEachEscapedPiece(std::string_view text, std::string& scratch, Each each) {
  for (size_t at = 0; at < text.size();) {
    size_t end = std::min(text.size(), at + kPiece);
    while (end < text.size() && isContinuation(text[end])) ++end;
    scratch.clear();
    appendJsonString(text.substr(at, end - at), scratch);
    each(std::string_view(scratch).substr(1, scratch.size() - 2));
    at = end;
  }
}

// The same for `text` escaped twice, as a record stands in the event's text.
template <typename Each>
void forEachTwiceEscapedPiece(std::string_view text, Each each) {
  std::string once;
  std::string twice;
  forEachEscapedPiece(text, once,
                      [&](std::string_view piece) { forEachEscapedPiece(piece, twice, each); });
}

size_t escapedSize(std::string_view text) {
  size_t size = 0;
  std::string scratch;
  forEachEscapedPiece(text, scratch, [&](std::string_view piece) { size += piece.size(); });
  return size;
}

size_t twiceEscapedSize(std::string_view text) {
  size_t size = 0;
  forEachTwiceEscapedPiece(text, [&](std::string_view piece) { size += piece.size(); });
  return size;
}

// Whether the library writes the list of these texts one to a line, as it does when they are too
// long together for one line ("[ ", ", " between them, " ]") or there are many.
bool standsOnLines(std::span<const std::string> texts) {
  if (texts.size() * 3 >= kRightMargin) return true;
  size_t length = 4 + (texts.size() - 1) * 2;
  for (const std::string& text : texts) length += text.size() + 2;
  if (length >= kRightMargin) return true;  // An escape only lengthens a text.
  length = 4 + (texts.size() - 1) * 2;
  for (const std::string& text : texts) length += escapedSize(text) + 2;
  return length >= kRightMargin;
}

std::string eventFromTree(const char* name, const Json::Value& head, const char* key,
                          std::span<std::string> texts) {
  Json::Value data = head;
  for (std::string& text : texts) data[key].append(std::exchange(text, {}));
  return eventToJson(EventShape::TextResponse, name, std::move(data));
}

}  // namespace

std::string textListEventToJson(const char* name, const Json::Value& head, const char* key,
                                std::span<std::string> texts) {
  if (texts.empty() || !standsOnLines(texts)) return eventFromTree(name, head, key, texts);
  // The event of the data with null for the list, and where that null stands in it.
  Json::Value skeleton = head;
  skeleton[key] = Json::Value();
  const std::string response = styledJson(skeleton);
  const std::string member = std::string("\n\t\"") + key + "\" : ";
  const size_t place = response.find(member + std::string(kPlaceholder));
  if (place == std::string::npos) return eventFromTree(name, head, key, texts);
  const size_t after = place + member.size() + kPlaceholder.size();
  StyledMember members[] = {{"funcID", std::string_view(name)}, {"response", response}};
  std::string outline;
  appendStyledMembers(members, 0, outline);
  outline += '\n';
  const size_t tail = escapedSize(std::string_view(response).substr(after)) + kEventEnd.size();
  if (outline.size() < tail + kPlaceholder.size()) return eventFromTree(name, head, key, texts);
  const size_t at = outline.size() - tail - kPlaceholder.size();
  if (outline.compare(at, kPlaceholder.size(), kPlaceholder) != 0) {
    return eventFromTree(name, head, key, texts);
  }

  size_t size = outline.size() - kPlaceholder.size() + kListOpen.size() + kListClose.size() +
                (texts.size() - 1) * kListSeparator.size();
  for (const std::string& text : texts) size += 2 * kQuote.size() + twiceEscapedSize(text);
  std::string event;
  event.reserve(size);
  event.append(outline, 0, at).append(kListOpen);
  for (size_t index = 0; index < texts.size(); ++index) {
    if (index > 0) event += kListSeparator;
    event += kQuote;
    forEachTwiceEscapedPiece(texts[index], [&](std::string_view piece) { event += piece; });
    event += kQuote;
    std::string().swap(texts[index]);
  }
  event.append(kListClose).append(outline, at + kPlaceholder.size());
  return event;
}

void postTextListInParts(const EventPoster& events, const char* name, const Json::Value& head,
                         const char* key, std::vector<std::string> texts,
                         const PartDeliveries& deliveries) {
  std::vector<size_t> ends;  // Where each part's records end.
  ListBudget budget;
  for (size_t index = 0; index < texts.size(); ++index) {
    const size_t bytes = escapedSize(texts[index]) + 2;
    if (!budget.take(bytes)) {
      ends.push_back(index);
      budget = {};
      budget.take(bytes);
    }
  }
  ends.push_back(texts.size());

  const std::lock_guard lock(listPartsMutex());
  size_t begin = 0;
  for (size_t index = 0; index < ends.size(); ++index) {
    Json::Value part = head;
    if (ends.size() > 1) {
      part[kListPartKey] = static_cast<Json::UInt64>(index + 1);
      part[kListPartsKey] = static_cast<Json::UInt64>(ends.size());
    }
    PartDelivery delivery = deliveries ? deliveries(index + 1 == ends.size()) : PartDelivery{};
    std::string event =
        textListEventToJson(name, part, key, std::span(texts).subspan(begin, ends[index] - begin));
    events.postWritten(name, part, std::move(event), std::move(delivery.receipt),
                       std::move(delivery.loss));
    begin = ends[index];
  }
}

}  // namespace lvrx
