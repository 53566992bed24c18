/*
 * Checks how qztokenTokenize cuts a text into tokens and obeys its callback. Tokens::add collects
 * each token with its start and end byte as one string, "a01|" for "a" from 0 to 1, and answers
 * with `result`.
 */
#include "chat/ftsdb/qztoken.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

namespace lvrx {
namespace {

struct Tokens {
  static int add(void* self, int, const char* token, int size, int start, int end) {
    auto& tokens = *static_cast<Tokens*>(self);
    tokens.text += std::string(token, size) + std::to_string(start) + std::to_string(end) + "|";
    return tokens.result;
  }

  int result = SQLITE_OK;
  std::string text;
};

TEST(Qztoken, MakesATokenOfEachCharacter) {
  // ASCII capitals are lowered, "É" is not. Blanks give no token but still move the offsets.
  // Broken UTF-8 is kept: 0xff takes six bytes with it. Literals are split where a digit would
  // otherwise extend the hex escape.
  const std::pair<std::string, std::string> kCases[] = {
      {"", ""},
      {"AbZ[", "a01|b12|z23|[34|"},
      {"a b\t@", "a01|b23|\t34|@45|"},
      {"张É😀", "张03|É35|😀59|"},
      {"\x80x\xe4",
       "\x80"
       "01|x12|\xe4"
       "23|"},
      {"\xffstuvwx", "\xffstuvw06|x67|"},
  };
  for (const auto& [text, expected] : kCases) {
    Tokens tokens;
    EXPECT_EQ(qztokenTokenize(text, &tokens, Tokens::add), SQLITE_OK);
    EXPECT_EQ(tokens.text, expected);
  }
}

TEST(Qztoken, StopsWhenTheCallbackSaysSo) {
  // SQLITE_DONE ends the run as a success; an error is passed on. Neither lets "b" through.
  for (const auto& [said, result] :
       {std::pair{SQLITE_DONE, SQLITE_OK}, {SQLITE_NOMEM, SQLITE_NOMEM}}) {
    Tokens tokens{said, ""};
    EXPECT_EQ(qztokenTokenize("ab", &tokens, Tokens::add), result);
    EXPECT_EQ(tokens.text, "a01|");
  }
}

}  // namespace
}  // namespace lvrx
