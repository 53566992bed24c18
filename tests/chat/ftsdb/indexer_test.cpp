/*
 * Checks the search index against the chat database it follows. Rows are written to the chat
 * database, mostly without a word to the index, and find() lets the index catch up before it
 * searches. Results are multisets of ids, so a row that was indexed twice shows up as a duplicate.
 * Tests that change rows end by comparing the index with one built afresh, which reopens
 * everything and therefore comes last.
 */
#include <random>

#include "common/listlimit.h"
#include "common/text.h"
#include "indextest.h"

namespace lvrx {
namespace {

using Indexer = test::IndexTest;
using testing::HasSubstr;
using testing::Not;

const std::string kBob = "bob@example.com";

TEST_F(Indexer, FindsWhatABruteForceScanFinds) {
  // Upper and lower case, a blank, and characters of one to four bytes, so that case folding, word
  // breaks and byte lengths all get mixed.
  const std::vector<std::string> alphabet{"a", "B", "b", "c", " ", "张", "三", "é", "😀", "1"};
  // A fixed seed makes each run use the same texts and queries.
  std::mt19937 random(7);
  const auto randomText = [&](size_t maxLength) {
    std::string text;
    for (size_t n = 1 + random() % maxLength; n > 0; --n)
      text += alphabet[random() % alphabet.size()];
    return text;
  };

  // More rows than one transaction of the index takes, and many of them written twice.
  std::map<std::string, std::string> texts;
  db.inTransaction(kMe, [&] {
    for (int i = 0; i < 9000; ++i) {
      const size_t number = random() % 7000;
      const std::string id = std::to_string(number);
      // The peer follows from the number, so a repeated id meets its earlier row in the same
      // session, and `texts` keeps the later text just as the table does.
      rows->text("peer" + std::to_string(number % 13), id, texts[id] = randomText(20));
    }
    return true;
  });

  // The model of the index: case and blanks in a text do not count. "a B" becomes "ab" and is
  // found by "AB".
  for (auto& [id, text] : texts) text = toLower(replaceAll(text, " ", ""));
  for (int round = 0; round < 30; ++round) {
    // The last character is one of the first four letters, never a blank. A query of blanks finds
    // nothing in the index, while the scan below would accept every text for it.
    const std::string query = randomText(5) + alphabet[round % 4];
    const std::vector<std::string> words = splitString(toLower(query), ' ');
    Ids expected;
    for (const auto& [id, text] : texts) {
      // All words must occur, in any order and anywhere in the text.
      if (std::ranges::all_of(words,
                              [&text = text](const auto& word) { return contains(text, word); })) {
        expected.insert(id);
      }
    }
    ASSERT_EQ(find(query), expected) << query;
  }
  expectSound();
}

TEST_F(Indexer, FollowsRenamesDeletesAndRevocations) {
  const std::string sessionId = rows->sessionId(kBob);
  const std::string messages = TChatDb::messageTable(sessionId);
  for (const char* id : {"kept", "revoked", "deleted", "renamed", "trashed", "retyped", ""}) {
    rows->text(kBob, id, "old text");
  }
  rows->file(kBob, "file", "old file");
  rows->mail(kBob, "mail", "old mail");
  rows->contact(kBob, "old contact");
  rows->contact("hidden@example.com", "old contact");
  rows->session(kBob, "old session");
  rows->card(1, "old card");
  rows->group("d.one@example.com", "old group");
  rows->member("d.one@example.com", kBob, "old member");
  rows->topic("t", "old topic");
  ASSERT_EQ(find("old").size(), 15u);

  // Plain SQL on the chat database: the index has to notice changes that came through no method of
  // its own.
  for (const std::string& sql : {
           "update " + messages + " set aliveStatus = 1 where msgId in ('revoked', 'file')",
           "update " + messages + " set bodyType = 7 where msgId = 'retyped'",
           "delete from " + messages + " where msgId in ('deleted', '')",
           std::string("update Contact set status = 4096 where quarid like 'hidden%'"),
           std::string("update GroupMember set status = 1; update Topic set aliveStatus = 1"),
           std::string("update GroupInfo set groupName = 'new', groupNamePinyin = ''"),
           std::string("delete from BizCard; delete from Session"),
       }) {
    ASSERT_TRUE(chat().execSql(sql)) << sql;
  }
  rows->contact("BOB@example.com", "new contact");  // Displaces the row, under another spelling.
  ASSERT_TRUE(db.deleteMessage(sessionId, "mail", false));
  ASSERT_TRUE(db.moveMessageToTrash(sessionId, "trashed"));
  // The message keeps its text under a new id, so the search must give "other" and no longer
  // "renamed".
  ASSERT_TRUE(db.changeMessageId(*chat().getMessage(sessionId, "renamed"), "other"));

  EXPECT_EQ(find("old"), (Ids{"kept", "other"}));
  // The renamed group and the contact that took the place of bob's old one.
  EXPECT_EQ(find("new").size(), 2u);
  // A revoked text must be gone from the index's table too, not just from the results.
  EXPECT_THAT(dump(), Not(HasSubstr("old file")));
  expectEqualToFreshIndex();
}

TEST_F(Indexer, IgnoresWhatWasUndoneAndSurvivesReusedRowIds) {
  rows->contact("ann@example.com", "kept");
  rows->contact(kBob, "kept");
  ASSERT_EQ(find("kept").size(), 2u);

  // Returning false undoes the transaction, so the new text must not be found and both contacts
  // must stay.
  db.inTransaction(kMe, [&] {
    rows->text(kBob, "undone", "gone");
    EXPECT_TRUE(chat().execSql("delete from Contact"));
    return false;
  });
  db.inTransaction(kMe, [&] {
    // Changes the first row, fails at the second and is undone; the transaction goes on.
    EXPECT_FALSE(chat().execSql("update Contact set quarid = 'same'"));
    return true;
  });
  rows->session("first", "gone");
  // Puts "first" into the index before its row is deleted; otherwise the index would have nothing
  // stale to drop.
  index->drain();
  db.inTransaction(kMe, [&] {
    // Emptying the table lets SQLite give out the same row id again, so "third" can sit where
    // "first" and "second" were. What counts is the row as it stands at the commit.
    chat().execSql("delete from Session");
    rows->session("second", "gone");
    chat().execSql("delete from Session");
    rows->session("third", "kept");
    return true;
  });

  EXPECT_EQ(find("gone"), Ids{});
  // The two contacts and the third session.
  EXPECT_EQ(find("kept").size(), 3u);
  expectEqualToFreshIndex();
}

TEST_F(Indexer, SkipsContentsThatItCannotRead) {
  int id = 0;
  // Empty, no JSON, JSON of the wrong type, wrong types further in, broken JSON within JSON, and
  // nesting deep enough to exhaust a parser that recurses. Where "odd" occurs it is no readable
  // text and must not be found.
  for (const std::string& hostile : std::vector<std::string>{
           "", "odd", "7", "[1]", R"({"text":{"odd":1},"extTitle":[],"emlBody":"[1]"})",
           R"({"emlBody":"{\"subject\":[7]}","operateConfig":"["})", std::string(100'000, '[')}) {
    rows->text(kBob, std::to_string(++id), "", {{"content", hostile}});
    rows->mail(kBob, std::to_string(++id), "", {{"ext", hostile}});
    rows->group(std::to_string(++id), "", {{"chatType", ChatType::NGroup}, {"config", hostile}});
  }
  // This message and the picture hold the word in a proper text, yet their kinds are not indexed.
  rows->text(kBob, "burning", "odd", {{"msgType", MsgType::BurnAfterReading}});
  rows->text(kBob, "picture", "odd", {{"bodyType", 3}});
  // The mail's body is JSON in a string within JSON, and the subject is a list of parts; its text
  // is still found.
  rows->mail(kBob, "subject", "", {{"ext", R"({"emlBody":"{\"subject\":[{\"text\":\"odd\"}]}"})"}});
  // A stray byte that is not UTF-8 must not hide the word before it.
  rows->text(kBob, "text", "odd\xff");
  // JSON allows any number, also one beyond the range of a double.
  for (const char* number : {"1e309", "-1e400"}) {
    const std::string content = std::string(R"({"text":"odd","n":)") + number + "}";
    rows->text(kBob, number, "", {{"content", content}});
  }

  EXPECT_EQ(find("odd"), (Ids{"-1e400", "1e309", "subject", "text"}));
  expectEqualToFreshIndex();
}

TEST_F(Indexer, TakesTextThatIsNoQueryAsPlainWords) {
  rows->text(kBob, "1", R"(it's bob@x.org, v1.2 a-b "say" (x)*)");
  rows->text(kBob, "2", "two; drop table Relation");
  // Quotes, brackets and a star are matched as characters. NOT works as an operator: the first row
  // lacks the word "not" but is found by "bob NOT two".
  for (const char* text : {"it's", "BOB@x.org", "v1.2 a-b", "\"say", "(x", "*", "bob NOT two"}) {
    EXPECT_EQ(find(text), Ids{"1"}) << text;
  }
  EXPECT_EQ(find("bob OR two"), (Ids{"1", "2"}));
  EXPECT_EQ(find("; drop table Relation"), Ids{"2"});

  std::string deep = "bob";
  for (int i = 0; i < 2500; ++i) deep += " NOT z";
  // The first row has "bob" and no "z", so 2500 exclusions still leave it.
  EXPECT_EQ(find(deep), Ids{"1"});
  // These find nothing, but find() also expects the search itself to succeed. Doubling `deep` goes
  // past what is evaluated: the first row would still fit, yet the answer is empty. A column name
  // before a colon is no filter.
  for (const std::string& text : std::vector<std::string>{
           "", "  ", "\"\"", "' or 1=1 --", "*id", "*reads", "nosuch:x", "objData:bob", "NEAR(",
           "\xff\xfe", std::string(5000, '('), deep + deep}) {
    EXPECT_EQ(find(text), Ids{}) << text.substr(0, 20);
  }
}

TEST_F(Indexer, WritesAndDeletesRowsByKeyAndKind) {
  const auto row = [](int32_t type, const char* subId) {
    TFtsRelationRow made;
    // Assigns the base part alone; cField belongs to the derived row and is set separately.
    static_cast<TFtsTableRelation&>(made) = {"master", subId, type, "{}"};
    made.cField = "word";
    return made;
  };
  // The second round must replace the rows of the first, or the ids below would come twice.
  for (int twice = 0; twice < 2; ++twice) {
    ASSERT_TRUE(index->addRelatin({row(kFtsSession, "s"), row(kFtsGroupMember, "m1"),
                                   row(kFtsGroupMember, "m2"), row(kFtsGroup, "g"),
                                   row(kFtsTextMessage, "t")}));
  }
  // A session is deleted whatever its sub id: "any" removes "s". A group member goes by its own,
  // so "m2" stays.
  EXPECT_TRUE(index->deleteRelation({row(kFtsSession, "any"), row(kFtsGroupMember, "m1")}));
  // Masks with no known kind or with unknown bits are refused and delete nothing.
  for (const int32_t mask : {0, -1, 512}) EXPECT_FALSE(index->deleteRelationsByType(mask));
  EXPECT_EQ(find("word"), (Ids{"g", "m2", "t"}));
  EXPECT_TRUE(index->deleteRelationsByType(kFtsTextMessage | kFtsGroup));
  EXPECT_EQ(find("word"), Ids{"m2"});

  // A write that fails half-way says so and keeps the older copy.
  test::sqliteShell(indexPath(),
                    "create trigger refuse before insert on RelationKey"
                    " begin select raise(abort, 'no'); end");
  EXPECT_FALSE(index->addRelatin({row(kFtsGroupMember, "m2")}));
  rows->text(kBob, "delayed", "word");
  // The index cannot take up "delayed" while the trigger stands, but it must not forget it: the
  // next commit after the drop brings both messages in.
  EXPECT_EQ(find("word"), Ids{"m2"});
  test::sqliteShell(indexPath(), "drop trigger refuse");
  rows->text(kBob, "next", "word");
  EXPECT_EQ(find("word"), (Ids{"delayed", "m2", "next"}));
  expectSound();
}

// Rows past twice what a list answer can hold are left to the statement, which ends there.
TEST_F(Indexer, StopsReadingPastWhatAnAnswerCouldHold) {
  constexpr size_t kRowBytes = kMaxListBytes / 8;
  // Rows of an eighth of the limit: 16 reach twice the limit and the 17th passes it, so 20 leave
  // some that must not be read.
  constexpr int kRows = 20;
  std::vector<TFtsRelationRow> large(kRows);
  for (int n = 0; n < kRows; ++n) {
    static_cast<TFtsTableRelation&>(large[n]) = {"master", std::to_string(n), kFtsTextMessage,
                                                 std::string(kRowBytes, 'x')};
    large[n].cField = "word";
  }
  ASSERT_TRUE(index->addRelatin(large));
  int read = 0;
  // Stopping early counts as success, not as an error.
  EXPECT_TRUE(
      index->forEachObjData("word", kFtsTextMessage, "", [&](std::string_view) { ++read; }));
  // The first row that takes them past twice the limit is the last.
  EXPECT_EQ(read, 2 * kMaxListBytes / kRowBytes + 1);
}

}  // namespace
}  // namespace lvrx
