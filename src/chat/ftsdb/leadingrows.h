// A row of an indexed table as the index keeps it: its texts cut to their leading parts, and its
// JSON texts fitted into the index's bounds.
#pragma once

#include <json/json.h>

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace lvrx {

// The JSON object `json` with its texts fitted into `budget`, which it takes from, its member
// `first` before the others; a text that is no JSON object is cut to `budget`. None when nothing is
// cut. The JSON may be tens of megabytes: its long texts are cut before it is parsed, to a length
// that still decodes to more than the part kept.
std::optional<std::string> fittedJson(std::string_view json, size_t& budget,
                                      std::string_view first = {});

// The JSON content `content` fitted into kIndexedContentBytes, the searchable text first.
std::optional<std::string> leadingContent(std::string_view content);

// `source` with the names in `columns` cut to their leading parts, and the vCards in `cards`.
Json::Value withLeadingNames(const Json::Value& source, std::initializer_list<const char*> columns,
                             std::initializer_list<const char*> cards = {});

// `source` with its JSON content and ext fitted into their bounds.
Json::Value withLeadingContent(const Json::Value& source);

// A message's row: its content and ext fitted, and every other text that the sender writes (the
// name that he gives, the addresses that he mentions) by its leading part.
Json::Value withLeadingMessage(const Json::Value& source);

// A card's and a contact's rows: names, a contact's remark and vCards by their leading parts.
Json::Value withLeadingCard(const Json::Value& source);
Json::Value withLeadingContact(const Json::Value& source);

}  // namespace lvrx
