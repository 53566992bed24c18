#pragma once

#include <string_view>

struct sqlite3;

// The FTS5 tokenizer "qztoken". Every UTF-8 character is a token, so a query word is a phrase that
// matches inside any longer text, and Chinese needs no word boundaries. ASCII capitals are lowered;
// a space gives no token.
namespace lvrx {

// FTS5's token callback. `start` and `end` are byte offsets into the text.
using TokenSink = int (*)(void* context, int flags, const char* token, int size, int start,
                          int end);

// Stops at the first result of `sink` that is not SQLITE_OK, and passes it on unless it is
// SQLITE_DONE.
int qztokenTokenize(std::string_view text, void* context, TokenSink sink);

// A connection needs this before it can create or use a table with that tokenizer.
bool registerQztoken(sqlite3* connection);

}  // namespace lvrx
