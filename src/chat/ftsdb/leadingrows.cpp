/*
 * Makes the copy of a row that the index stores. Each function reads the texts from `source` and
 * replaces in its copy only those that are too long, so short and missing members stay as they
 * are. Messages go through withLeadingContent first and then have their other texts cut; cards and
 * contacts are just lists of columns for withLeadingNames.
 */
#include "chat/ftsdb/leadingrows.h"

#include <algorithm>

#include "chat/model/leadingpart.h"
#include "common/json.h"

namespace lvrx {

using Json::Value;

Value withLeadingNames(const Value& source, std::initializer_list<const char*> columns,
                       std::initializer_list<const char*> cards) {
  Value cut = source;
  for (const char* column : columns) {
    const std::string_view name = readStringView(source, column);
    if (name.size() > kLeadingTextBytes) cut[column] = leadingPart(name);
  }
  for (const char* column : cards) {
    const std::string_view card = readStringView(source, column);
    if (card.size() > kLeadingTextBytes) cut[column] = leadingVCard(card);
  }
  return cut;
}

Value withLeadingContent(const Value& source) {
  Value cut = source;
  const std::string_view content = readStringView(source, "content");
  if (std::optional<std::string> fitted = leadingContent(content)) cut["content"] = *fitted;
  // The ext gets what the content, as already fitted, leaves of the common bound: of 100 bytes, a
  // content of 70 leaves 30. The min keeps the unsigned difference from wrapping when the content
  // alone is larger: 120 leaves 0.
  size_t budget =
      kIndexedJsonBytes - std::min(kIndexedJsonBytes, readStringView(cut, "content").size());
  if (std::optional<std::string> fitted = fittedJson(readStringView(source, "ext"), budget)) {
    cut["ext"] = *fitted;
  }
  return cut;
}

Value withLeadingMessage(const Value& source) {
  Value cut = withLeadingContent(source);
  for (auto member = source.begin(); member != source.end(); ++member) {
    const std::string name = member.name();
    const std::string_view text = readStringView(source, name);
    // The content and ext were fitted above as JSON; cutting them here as plain text would
    // overwrite that and could leave broken JSON.
    if (name != "content" && name != "ext" && text.size() > kLeadingTextBytes) {
      cut[name] = leadingPart(text);
    }
  }
  return cut;
}

Value withLeadingCard(const Value& source) {
  return withLeadingNames(source, {"name", "namePinyin", "title", "org"}, {"content"});
}

Value withLeadingContact(const Value& source) {
  return withLeadingNames(source, {"name", "namePinyin", "title", "org", "ext"},
                          {"cardContent", "latestCardContent"});
}

}  // namespace lvrx
