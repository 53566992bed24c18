/*
 * Tests the text side of the mail code on literal input, with no server involved: IMAP URLs,
 * folder lists, outcomes and UIDs from raw replies, and summaries of mail headers. Many inputs are
 * cut off or malformed, and the expectations show bad entries being dropped while good ones beside
 * them are kept.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "adapterbiz/email/imaptext.h"
#include "adapterbiz/email/mailheader.h"

namespace lvrx::test {
namespace {

using testing::ElementsAre;
using testing::FieldsAre;
using testing::MatchesRegex;

// Port 993 selects imaps. An IPv6 address is bracketed exactly once, while a bracketed host name
// is refused.
TEST(ImapText, BuildsUrlsOfHostsAndAddressesOnly) {
  EXPECT_EQ(imapServerUrl("mail.example", 993), "imaps://mail.example:993");
  EXPECT_EQ(imapServerUrl("::1", 143), "imap://[::1]:143");
  EXPECT_EQ(imapServerUrl("[::1]", 143), "imap://[::1]:143");
  for (const char* server :
       {"", "a/b", "me@host", "host:1", "host?", "a b", "[host]", "[", "a%2f"}) {
    EXPECT_EQ(imapServerUrl(server, 143), std::nullopt) << server;
  }
}

// The {17} literal holds a line break and "* LIST () NIL x", 17 bytes that must not be read as
// another entry. The last two entries end before their names do.
TEST(ImapText, ReadsEveryFormOfFolderName) {
  const std::string reply =
      "* OK ready\r\n"
      "* LIST () \".\" INBOX\r\n"
      "* list (\\HasChildren \\NoSelect) \"/\" {17}\r\n\r\n* LIST () NIL x\r\n"
      "* LIST (\\Sent) \"\\\\\" \"a \\\"b\\\" c\"\r\n"
      "* LIST () \"/\" \"unclosed\r\n"
      "* LIST () NIL {4}\r\nx) y\r\n"
      "* LIST () NIL {4000}\r\nshort\r\n"
      "* LIST () NIL \"\\";
  EXPECT_THAT(parseFolderList(reply), ElementsAre("INBOX", "a \"b\" c", "x) y"));
}

TEST(ImapText, AReplyEndsWithItsWholeClosingLine) {
  // These 9 literal bytes contain "L1 OK" on a line of its own, which must not pass for the
  // closing line.
  const std::string folders = "* LIST () NIL {9}\r\n\r\nL1 OK\r\n\r\n";
  EXPECT_EQ(parseOutcome(folders + "L1 O", "L1"), std::nullopt);
  EXPECT_EQ(parseOutcome(folders + "L1 OK done\r\n* BYE\r\n", "L1"), true);
  EXPECT_EQ(parseOutcome(folders + "L1 NO busy\r\n", "L1"), false);
}

TEST(ImapText, TakesOnlyNumbersForUids) {
  // 4294967295 is the largest 32-bit value; one more is dropped.
  EXPECT_THAT(parseUidList("* 9 EXISTS\r\n* SEARCH 3 ../x 4294967295 4294967296 -1 5x 7\r\n"),
              ElementsAre(3, 4294967295, 7));
}

TEST(MailHeader, ReadsAddressLists) {
  // Once angle brackets occur, bare addresses are ignored; without them, commas separate the list.
  EXPECT_THAT(parseAddressList("\"Doe, J\" < j@x >, bare@x, &lt;k@x&gt; <> <open"),
              ElementsAre("j@x", "k@x"));
  EXPECT_THAT(parseAddressList(" a@x ,, b@x"), ElementsAre("a@x", "b@x"));
}

TEST(MailHeader, SummarizesAMail) {
  // The last Subject wins, and the time keeps its own zone.
  EXPECT_THAT(summarizeMail("FROM: Me <me@x>\r\nto: a@x,\r\n b@x\r\nSubject: old\r\n"
                            "Subject: =?utf-8?q?new?=\r\n"
                            "Date: Tue, 15 Jan 2019 10:20:30 +0800 (CST)\r\n\r\nSubject: body",
                            "me@x"),
              FieldsAre("2019-01-15 10:20:30", "b@x", "=?utf-8?q?new?=", true));
  EXPECT_THAT(summarizeMail("From: me@x\nDate: 15 Jan 19 10:20:30 +0800\n"
                            "Received: by a (b, c);\n\t5 Feb 2019 01:02:03 +0000\n\n",
                            "me@x"),
              FieldsAre("2019-02-05 01:02:03", "me@x", "", true));
  for (const char* message : {"", "no header at all", ":\r\n \r\n", "Content-Type: multipart/x"}) {
    EXPECT_THAT(summarizeMail(message, "me@x"),
                FieldsAre(MatchesRegex("20..-..-.. ..:..:.."), "", "", false));
  }
}

}  // namespace
}  // namespace lvrx::test
