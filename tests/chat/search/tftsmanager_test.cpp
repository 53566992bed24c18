/*
 * Runs the search manager against real chat databases of two users. Tests write rows through mine
 * and others, then query through fts(), which first waits until both indexes have taken in what
 * was written. Querying through manager directly skips that wait, so a fresh row might not be
 * found yet. Both users share one data directory, and results must stay apart by address.
 */
#include "chat/search/tftsmanager.h"

#include <gmock/gmock.h>

#include <filesystem>

#include "chat/ftsdb/tftshandle.h"
#include "chat/model/member.h"
#include "chat/model/tcontact.h"
#include "chat/model/tgroup.h"
#include "chat/model/tmessage.h"
#include "chat/model/tsession.h"
#include "chat/model/ttopic.h"
#include "chat/search/ftsdecoders.h"
#include "support/searchablerows.h"
#include "support/testdb.h"

namespace lvrx {
namespace {

using Texts = std::vector<std::string>;
using testing::ElementsAre;
using testing::Key;
using testing::Pair;
using testing::SizeIs;
using testing::UnorderedElementsAreArray;

const std::string kBob = "bob@example.com";
const std::string kOther = "other@example.com";

// The field may be a member pointer or a callable, since std::invoke accepts both. Order is kept,
// so callers can also check sorting.
template <typename List, typename Field>
Texts each(const List& records, Field field) {
  Texts texts;
  for (const auto& record : records) texts.push_back(std::invoke(field, record));
  return texts;
}

// "VALUE OF `key`/KIND/COUNT" for each record.
Texts summary(const FtsRecordList& records, const char* key) {
  return each(records, [&](const auto& record) {
    return readString(parseJsonOrNull(record->objData), key) + "/" + std::to_string(record->type) +
           "/" + std::to_string(record->recordCnt);
  });
}

class Search : public test::DbTest {
 protected:
  Search() {
    // The data path comes before activation, as the index files are placed in it.
    manager.setDataPath(dir.path());
    for (const std::string& address : both) EXPECT_TRUE(manager.activateUser(address));
  }

  // The manager, once the indexes have caught up.
  TFtsManagerImpl& fts() {
    // drain() blocks until pending index work is done; without it the results would depend on
    // timing.
    for (const std::string& address : both) manager.getHandle(address)->drain();
    return manager;
  }

  const Texts both{kMe, kOther};
  // Declared after both, which the constructor loops over, and tied to the user database that the
  // base fixture opens.
  TFtsManagerImpl manager{db.userDb};
  test::SearchableRows mine{*db.getChatDb(kMe), kMe};
  test::SearchableRows others{*db.getChatDb(kOther), kOther};
};

TEST_F(Search, FindsEveryNamedKindByCharactersAndByPinyin) {
  mine.session(kBob, "张三丰");
  mine.contact(kBob, "张三丰");
  mine.card(4, "张三丰");
  mine.group("d.one@example.com", "one",
             {{"remarkName", "张三丰"}, {"remarkNamePinYin", "zhang san feng"}});
  mine.member("d.one@example.com", kBob, "张三丰", {{"amIadmin", 2}});

  // Tried in turn: one character, two adjacent ones, pinyin run together in mixed case, and
  // syllables in reverse order. Each must find the session, contact, card, group and member, hence
  // five.
  for (const char* text : {"三", "三丰", "ZhangSan", "feng zhang"}) {
    EXPECT_THAT(fts().queryRelation({kMe}, text, kFtsAnyKind)[kMe], SizeIs(5)) << text;
  }
  SessionList sessions;
  CardList cards;
  GroupList groups;
  MemberList members;
  ASSERT_TRUE(fts().searchSession(kMe, "sanfeng", sessions) && fts().searchCard(kMe, "丰", cards) &&
              fts().searchGroup(kMe, "张三", groups) &&
              fts().searchGroupMember(kMe, "san", members));
  EXPECT_THAT(each(sessions, &TSession::talkerQuarid), ElementsAre(kBob));
  EXPECT_THAT(each(groups, &TGroup::groupName), ElementsAre("one"));
  EXPECT_EQ(cards.at(0)->cardId, 4);
  EXPECT_EQ(members.at(0)->amIadmin, MemberRole::Admin);
  // Characters must stand in the order typed, unlike the separate pinyin words above.
  EXPECT_FALSE(fts().searchSession(kMe, "丰三", sessions));
  // The rows were written for kMe alone, so the other user's index has nothing to give.
  EXPECT_FALSE(fts().searchSession(kOther, "三", sessions));
}

TEST_F(Search, GivesMessagesNewestFirstAsTheyWereStored) {
  const auto stored = std::make_shared<TMessage>(kBob, kMe, ChatType::Single, R"({"text":"word"})");
  stored->sessionId = mine.sessionId(kBob);
  stored->bodyType = BodyType::Text;
  stored->msgId = "newest";
  // The timestamp and the seqId below both exceed 32 bits, so the comparison of whole messages at
  // the end would show a number cut short on its way through the index.
  stored->timestamp = 1'700'000'000'000;
  stored->seqId = 5'000'000'000;
  stored->status = SendStatus::Sent;
  stored->readed = true;
  ASSERT_TRUE(db.saveMessage(stored));
  mine.text("ann@example.com", "text", "word");
  mine.mail(kBob, "mail", "word");
  mine.file(kBob, "file", "word");

  // Takes a pointer to the search method, so the three searches with the same signature share one
  // check: the returned bool must say whether the list was filled.
  const auto found = [&](auto search, const std::string& sessionId) {
    MessageList messages;
    const bool any = (fts().*search)(kMe, sessionId, "word", messages);
    EXPECT_EQ(any, !messages.empty());
    return each(messages, &TMessage::msgId);
  };
  // The file in Bob's session matches the word too but is left out here, as it is from searchMsg
  // below; searchFile is the one that returns it.
  EXPECT_EQ(found(&IFtsManager::searchMsgInSession, stored->sessionId), (Texts{"newest", "mail"}));
  EXPECT_EQ(found(&IFtsManager::searchEml, ""), Texts{"mail"});
  EXPECT_EQ(found(&IFtsManager::searchFile, ""), Texts{"file"});
  // An empty session id searches all sessions, while a given one limits the search: Ann's session
  // has no file.
  EXPECT_EQ(found(&IFtsManager::searchFile, mine.sessionId("ann@example.com")), Texts{});

  MessageList all;
  ASSERT_TRUE(fts().searchMsg(kMe, "word", all));
  // The mail was written after Ann's text and so precedes it.
  EXPECT_EQ(each(all, &TMessage::msgId), (Texts{"newest", "mail", "text"}));
  EXPECT_EQ(*all[0], *stored);

  // Four messages match and are grouped by kind: two under 2, and one each under 64 and 128.
  EXPECT_THAT(fts().queryRelationsByType({kMe}, "word", kFtsAnyMessage)[kMe],
              ElementsAre(Pair(2, SizeIs(2)), Pair(64, SizeIs(1)), Pair(128, SizeIs(1))));
  // An ext value without a match, here 22, gets no entry at all rather than an empty one.
  EXPECT_THAT(fts().searchRelationsByExt({kMe}, "word", kFtsTextMessage, {"1", "22"},
                                         stored->sessionId)[kMe],
              ElementsAre(Pair("1", SizeIs(1))));
}

TEST_F(Search, DropsContactsThatMatchOnlyByTheirDomain) {
  // The empty pinyin means that this contact can be found only by its name or address.
  mine.contact("a1@corp.org", "Alice Smith", {{"namePinyin", ""}});
  mine.contact("Dan@corp.org", "李四", {{"namePinyin", "li si"}});
  mine.contact("corporal", "Nobody");
  // A contact of type Group must not turn up, although both its name and its address would match
  // "Alice".
  mine.contact("d.alice@corp.org", "Alice's group", {{"type", ContactType::Group}});

  const std::pair<const char*, Texts> kCases[] = {
      {"Alice", {"a1@corp.org"}}, {"alice smith", {"a1@corp.org"}},
      {"LISI", {"Dan@corp.org"}}, {"dan", {"Dan@corp.org"}},
      {"corp", {"corporal"}},     {"@corp.org", {"a1@corp.org", "Dan@corp.org"}},
  };
  for (const auto& [text, expected] : kCases) {
    ContactList contacts;
    EXPECT_TRUE(fts().searchContact(kMe, text, contacts)) << text;
    EXPECT_THAT(each(contacts, &TContact::quarid), UnorderedElementsAreArray(expected)) << text;
  }
}

TEST_F(Search, CountsMessagesBySessionOutsideGroupsThatForbidIt) {
  // The setting is JSON inside a JSON string: operateConfig has to be parsed a second time to
  // reach allowSearchChatInfo. The third group does not mention it.
  const std::pair<std::string, const char*> kGroups[] = {
      {"g.allows@x", R"({"operateConfig":"{\"allowSearchChatInfo\":1}"})"},
      {"g.forbids@x", R"({"operateConfig":"{\"allowSearchChatInfo\":0}"})"},
      {"g.silent@x", "{}"},
  };
  for (const auto& [address, config] : kGroups) {
    mine.group(address, "group", {{"chatType", ChatType::NGroup}, {"config", config}});
    mine.contact(address, "group", {{"type", ContactType::Group}});
    mine.session(address, "group");
    // The address is part of the text, so that a later search for "forbids" can match this one
    // message and nothing else.
    mine.text(address, address, "word in " + address);
  }
  for (test::SearchableRows* rows : {&mine, &others}) {
    rows->contact(kBob, "Bob");
    rows->session(kBob, "Bob");
    // The word occurs twice here, yet the message must count once.
    rows->text(kBob, "1", "word and word");
    rows->text(kBob, "2", "something else");
    rows->file(kBob, "3", "word");
  }
  mine.mail(kBob, "4", "word");
  mine.topic("t", "Plans");
  mine.text("t", "reply", "word");
  // This session has a matching message but no contact, and is not expected in the result.
  mine.session("stranger@x", "No contact");
  mine.text("stranger@x", "5", "word");

  auto found = fts().querySessionRecords(both, "word");
  // Bob's 2 is made up of text 1 and the mail; the file is not counted. Although all three groups
  // hold a matching text, a single group row is expected. The rows come in reverse order of
  // writing.
  EXPECT_EQ(summary(found[kMe], "title"), (Texts{"Plans/256/1", "Bob/1/2", "group/1/1"}));
  // The other user has no mail, so the count for the same peer is 1.
  EXPECT_EQ(summary(found[kOther], "contactType"), Texts{"1/1/1"});
  EXPECT_THAT(fts().querySessionRecords(both, "forbids"), SizeIs(0));

  // A topic's objData must decode back into a TTopic that still leads to its session.
  const TTopic topic = *ftsObjToTopic(found[kMe].at(0)->objData);
  EXPECT_EQ(topic.sessionId, mine.sessionId("t"));
  EXPECT_EQ(topic.title, "Plans");
}

TEST_F(Search, CountsMembersOfGroupsAndReceiversOfTopics) {
  mine.group("a@x", "By members");
  mine.member("a@x", "1@x", "Anna");
  mine.member("a@x", "2@x", "Bob", {{"remarkName", "Anna's brother"}});
  // A removed member no longer counts, which leaves Anna and the remark name of Bob: a@x has 2.
  mine.member("a@x", "3@x", "Anna", {{"status", MemberStatus::Removed}});
  mine.group("b@x", "Anna's, both ways", {{"chatType", ChatType::NGroup}, {"config", "{}"}});
  mine.member("b@x", "1@x", "Anna");
  mine.group("c@x", "Anna's by name");
  others.group("a@x", "By members");
  others.member("a@x", "1@x", "Anna");

  auto groups = fts().queryGroupInfos(both, "anna");
  // The last number counts matching members, so c@x, found by its name alone, has 0, and b@x,
  // which matches both ways, has 1.
  EXPECT_EQ(summary(groups[kMe], "groupQuarid"), (Texts{"a@x/4/2", "b@x/4/1", "c@x/4/0"}));
  EXPECT_EQ(summary(groups[kOther], "groupQuarid"), Texts{"a@x/4/1"});
  EXPECT_THAT(fts().queryGroupInfosWithChatType(both, "anna", {})[kMe], SizeIs(2));
  // Pasted into SQL as it stands, the second entry would close the list and add a condition true
  // for every row. One group coming back shows that it is treated as a value.
  EXPECT_THAT(fts().queryGroupInfosWithChatType(both, "anna", {"5", "1) or (1"})[kMe],
              ElementsAre(testing::HasSubstr("both ways")));

  mine.contact("1@x", "Anna");
  mine.contact("2@x", "Hanna");
  mine.contact("anna@x", "By address only");
  // The count is 2: 1@x is listed twice but counts once, 2@x matches inside "Hanna", and anna@x
  // does not count, since only its address matches. Topic b has no other receiver and is therefore
  // not found.
  mine.topic("a", "Two", {{"receiverQuarids", "1@x,2@x,1@x,anna@x"}});
  mine.topic("b", "None", {{"receiverQuarids", "anna@x"}});
  mine.topic("c", "For Anna", {{"receiverQuarids", "1@x"}});
  // A topic found by its title reports 0 even though its receiver matches as well, unlike group
  // b@x above.
  EXPECT_EQ(summary(fts().queryTopicInfos(both, "anna")[kMe], "title"),
            (Texts{"For Anna/256/0", "Two/256/2"}));
}

TEST_F(Search, KeepsOneIndexForAnAddressAndNoneForABadOne) {
  const auto fileCount = [&] {
    return std::ranges::distance(std::filesystem::directory_iterator(dir.path()));
  };
  const auto files = fileCount();
  // Addresses that are empty, lack an @ or contain a path are dropped from the result. The
  // accepted one keeps the caller's spelling as its key, yet the file count below shows that it
  // opened no second index.
  EXPECT_THAT(fts().queryRelation({"", "nobody", "a@b/../c", "ME@example.com"}, "", kFtsAnyKind),
              ElementsAre(Key("ME@example.com")));
  EXPECT_FALSE(manager.activateUser("a@b/../c"));
  EXPECT_FALSE(manager.setDataPath(""));
  EXPECT_EQ(fileCount(), files);

  // The contact is written while the user is deactivated. The next fts() fetches the handle again
  // and must still bring the row in.
  EXPECT_TRUE(manager.deactivateUser(kMe));
  mine.contact(kBob, "Bob");
  FtsRelationList found;
  EXPECT_TRUE(fts().queryRelationOfUser("Me@Example.com", "bob", kFtsContact, found));
  EXPECT_FALSE(fts().queryRelationOfUser(kMe, "", kFtsContact, found));

  restart();  // Closes the chat databases under the indexes.
  EXPECT_TRUE(fts().queryRelationOfUser(kMe, "bob", kFtsContact, found));
  // Results are appended: Bob was found once before the restart and once after it, and found was
  // not cleared in between.
  EXPECT_THAT(found, SizeIs(2));
}

TEST_F(Search, FollowsARunWithoutLoginOrSearch) {
  mine.text(kBob, "1", "secret");
  MessageList found;
  ASSERT_TRUE(fts().searchMsg(kMe, "secret", found));

  restart();
  // Nothing touches the manager between the two restarts, so the deletion must reach the index
  // afterwards. Otherwise the deleted text could still be found.
  ASSERT_TRUE(db.deleteMessage(kMe + ":" + kBob, "1", true));
  restart();
  EXPECT_FALSE(fts().searchMsg(kMe, "secret", found));
}

}  // namespace
}  // namespace lvrx
