/*
 * Checks the curl wrappers without a server: text is escaped in place, copies stand on their own,
 * and a failed transfer throws an exception with its code and function.
 */
#include "http/curleasy.h"

#include <gtest/gtest.h>

namespace curl {
namespace {

TEST(CurlEasy, EscapesAndUnescapesInPlace) {
  const curl_easy easy;
  // The lone byte 0xE4 is not valid UTF-8; escaping works byte by byte and must restore it
  // exactly.
  for (const auto& [plain, escaped] : {std::pair{"", ""}, {"a b&c-._~\xE4", "a%20b%26c-._~%E4"}}) {
    std::string text = plain;
    easy.escape(text);
    EXPECT_EQ(text, escaped);
    easy.unescape(text);
    EXPECT_EQ(text, plain);
  }
}

TEST(CurlEasy, ACopyKeepsTheOptionsAndAFailureNamesItsCodeAndFunction) {
  curl_easy copy;
  {
    curl_easy original;
    original.add({CURLOPT_URL, std::string("http://127.0.0.1:1/")});
    // The original is destroyed before perform(), so the copy cannot rely on the original's URL
    // string.
    copy = original;
  }
  try {
    copy.perform();
    FAIL();
  } catch (const curl_easy_exception& failure) {
    EXPECT_EQ(failure.error_code(), CURLE_COULDNT_CONNECT);
    EXPECT_EQ(failure.trace_entries().at(0).second, "curl::curl_easy::perform");
  }
  EXPECT_EQ(copy.get_info(CURLINFO_COOKIELIST), info_value(std::vector<std::string>()));
}

TEST(CurlHeader, AssignmentReplacesTheLines) {
  curl_header header({"a:1"});
  header = curl_header({"b:2", "c:3"});
  const curl_header copy = header;
  EXPECT_EQ(copy.count(), 2);
  EXPECT_STREQ(copy.get()->next->data, "c:3");
}

}  // namespace
}  // namespace curl
