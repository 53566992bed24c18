/*
 * Splits text into one token per character and registers this with FTS5 as a tokenizer.
 * registerQztoken obtains the connection's FTS5 interface and gives it three callbacks, of which
 * tokenize only adapts its arguments for qztokenTokenize.
 */
#include "chat/ftsdb/qztoken.h"

#include <sqlite3.h>

#include <algorithm>
#include <bit>

namespace lvrx {
namespace {

// The lead byte alone decides, so malformed text is split like any other.
size_t characterSize(unsigned char lead) {
  constexpr int kLongest = 6;
  // The number of leading one bits is the length: 0xE4 has three, so three bytes. ASCII has none
  // and a stray continuation byte has one, so both take one byte, and the loop that adds this size
  // moves on.
  return std::clamp(std::countl_one(lead), 1, kLongest);
}

// There is no state, but FTS5 needs an instance that is not null.
int qztokenCreate(void* context, const char** /*arguments*/, int /*count*/, Fts5Tokenizer** out) {
  *out = static_cast<Fts5Tokenizer*>(context);
  return SQLITE_OK;
}

// The instance is the context pointer given at registration, not an allocation, so there is
// nothing to free.
void qztokenDelete(Fts5Tokenizer*) {}

int tokenize(Fts5Tokenizer*, void* context, int /*flags*/, const char* text, int size,
             TokenSink sink) {
  return qztokenTokenize({text, static_cast<size_t>(size)}, context, sink);
}

// FTS5 hands out its interface through a bound pointer, which the statement fills in when it is
// stepped. The result stays null when the connection has no FTS5.
fts5_api* findFts5(sqlite3* connection) {
  fts5_api* api = nullptr;
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(connection, "select fts5(?)", -1, &statement, nullptr) == SQLITE_OK) {
    sqlite3_bind_pointer(statement, 1, &api, "fts5_api_ptr", nullptr);
    sqlite3_step(statement);
  }
  sqlite3_finalize(statement);
  return api;
}

}  // namespace

// The text "A 中" gives "a" at 0 to 1, nothing for the space, and "中" at 2 to 5.
int qztokenTokenize(std::string_view text, void* context, TokenSink sink) {
  for (size_t start = 0, end = 0; start < text.size(); start = end) {
    const char lead = text[start];
    // A character that the end of the text truncates becomes a shorter token instead of reading
    // past it.
    end = std::min(start + characterSize(lead), text.size());
    if (lead == ' ') continue;

    // A capital is a single byte, so one char holds the whole lowered token; other tokens point
    // into the text.
    const char lowered = static_cast<char>(lead - 'A' + 'a');
    const char* token = lead >= 'A' && lead <= 'Z' ? &lowered : &text[start];
    const int code = sink(context, 0, token, static_cast<int>(end - start), static_cast<int>(start),
                          static_cast<int>(end));
    if (code != SQLITE_OK) return code == SQLITE_DONE ? SQLITE_OK : code;
  }
  return SQLITE_OK;
}

bool registerQztoken(sqlite3* connection) {
  fts5_api* api = findFts5(connection);
  fts5_tokenizer tokenizer{qztokenCreate, qztokenDelete, tokenize};
  return api && api->xCreateTokenizer(api, "qztoken", api, &tokenizer, nullptr) == SQLITE_OK;
}

}  // namespace lvrx
