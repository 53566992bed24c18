/*
 * Exercises the database calls for accounts, event sequence ids, imported mails and settings. Most
 * tests write through db and then compare either what db reads back or the raw rows from
 * directorySql; the raw rows also reveal a column that is written and read wrongly in the same
 * way. Lists are flattened to one string by listOf, so a single comparison covers both content and
 * order. The restart in the first test makes sure that rows come from the file and not from
 * memory.
 */
#include "chat/db/tablefixture.h"
#include "chat/model/quarid.h"
#include "chat/model/tconfig.h"

namespace lvrx::test {
namespace {

using Accounts = DbTest;

TEST_F(Accounts, ARowSurvivesARestartAndEditsNeverAddOne) {
  const QuaridPtr account = shared<Quarid>({.quarid = "Ann@x",
                                            .pubKey = "pk",
                                            .contactVersion = 1,
                                            .orgVersion = 2,
                                            .deptVersion = 3,
                                            .disturbVersion = 4,
                                            .source = kAwkwardText,
                                            .lastSeqId = kLargeNumber,
                                            .ext = "{}",
                                            .lastReplyEventSeqId = 5,
                                            .lastTopicEventSeqId = 6,
                                            .mailGroupVer = 7,
                                            .lastInitialTime = 1700000000123});
  // Updates of an unknown account report success, so only the empty list of accounts below shows
  // that they added no row.
  EXPECT_TRUE(db.updateQuarid(account));
  EXPECT_TRUE(db.setSyncMark("ann@x", SyncMark::OrgVersion, 1));
  EXPECT_TRUE(db.setQuaridExtKey("ann@x", "k", "v"));
  EXPECT_FALSE(db.saveQuarid(shared<Quarid>({})));
  EXPECT_TRUE(db.getAllQuarids().empty());

  // The account without an address is passed over and does not make the list fail, whereas saving
  // it alone does.
  ASSERT_TRUE(db.saveQuarids({account, shared<Quarid>({})}));
  restart();
  // Writing back what was just read must leave the row as it was. The account is found by "ann@x",
  // yet the row keeps the spelling "Ann@x".
  ASSERT_TRUE(db.updateQuarids({db.getQuarid("ann@x")}));
  EXPECT_EQ(directorySql("select * from UserQuarid"),
            "Ann@x|pk|1|2|" + kAwkwardText + "|9007199254740993|{}|5|6|3|4|7|1700000000123");
  EXPECT_EQ(db.getQuarid("ann@x")->lastSeqId, kLargeNumber);
  EXPECT_TRUE(db.deleteQuarid("ANN@x"));
  EXPECT_FALSE(db.getQuarid("Ann@x"));
}

TEST_F(Accounts, MarksAndPrivateSettingsLeaveEachOtherAlone) {
  using enum SyncMark;
  ASSERT_TRUE(db.saveQuarids({shared<Quarid>({"a@x"}), shared<Quarid>({"b@x"})}));
  ASSERT_TRUE(db.setQuaridExtKey("a@x", "kept", "1") && db.setQuaridExtKey("a@x", "gone", "2"));
  // The marks get 1 to 6 in the order of the columns selected below, so a mark written to the
  // wrong column shows. The second account must keep its zeros.
  for (int value = 0; const SyncMark mark : {ContactVersion, OrgVersion, DeptVersion,
                                             DisturbVersion, MailGroupVer, LastInitialTime}) {
    EXPECT_TRUE(db.setSyncMark("a@x", mark, ++value));
  }
  EXPECT_TRUE(db.deleteQuaridExtKey("a@x", "gone"));
  EXPECT_EQ(
      directorySql("select contactVersion, orgVersion, deptVersion, disturbVersion, mailGroupVer, "
                   "lastInitialTime, iif(ext = '', '', json(ext)) from UserQuarid order by quarid"),
      "1|2|3|4|5|6|{\"kept\":\"1\"}\n0|0|0|0|0|0|");
}

TEST_F(Accounts, EventSequenceIdsOnlyGrow) {
  int64_t events = -1;
  int64_t topicEvents = -1;
  // Without a row for the domain, an update fails and creates none; saveDomainEventSeqIds has to
  // come first.
  EXPECT_FALSE(db.updateLastSeqId(kMe, "gw", 1));
  EXPECT_FALSE(db.getDomainEventSeqIds(kMe, "gw", events, topicEvents));
  ASSERT_TRUE(db.saveDomainEventSeqIds(kMe, "GW", 50, 70));
  // An id must be greater than the stored one: with 50 stored, 50 is refused and 51 taken. The
  // topic id has its own limit of 70, so 60 is refused there.
  EXPECT_FALSE(db.updateLastSeqId(kMe, "gw", 50));
  EXPECT_TRUE(db.updateLastSeqId(kMe, "gw", 51));
  EXPECT_FALSE(db.updateLastTopicEventSeqId(kMe, "gw", 60));
  EXPECT_TRUE(db.updateLastTopicEventSeqId(kMe, "gw", kLargeNumber));
  ASSERT_TRUE(db.getDomainEventSeqIds(kMe, "gw", events, topicEvents));
  EXPECT_EQ(std::pair(events, topicEvents), std::pair(int64_t{51}, kLargeNumber));
}

class MailImport : public DbTest {
 protected:
  // The defaults of -1 mean no limit and no offset. The ext texts serve as labels for the mails
  // found.
  std::string mails(const std::string& key, int limit = -1, int offset = -1) {
    std::vector<EmailMergeItem> items;
    EXPECT_TRUE(db.loadEmailMergeList(key, items, limit, offset));
    return listOf(items, &EmailMergeItem::ext);
  }
};

TEST_F(MailImport, AFolderListsOnlyItsOwnMailsNewestFirst) {
  ASSERT_TRUE(db.saveEmailVersion("r/箱%2FA", 3));
  // A mail is named by its folder, a number and ".eml". AB4 starts with the folder's name but does
  // not go on with a number, and x2FA5 would match only if the % in the folder's name acted as a
  // wildcard.
  for (const EmailMergeItem& mail : {EmailMergeItem{"r/箱%2FA1.eml", "old", "2020-01-01 00:00:00"},
                                     {"r/箱%2FA20.eml", "draft", "2022-01-01 00:00:00"},
                                     {"r/箱%2FA3.eml", "middle", "2021-01-01 00:00:00"},
                                     {"r/箱%2FAB4.eml", "longer name", "2021-01-01 00:00:00"},
                                     {"r/箱x2FA5.eml", "wildcard", "2021-01-01 00:00:00"}}) {
    ASSERT_TRUE(db.saveEmailMerge(mail));
  }
  EXPECT_TRUE(db.updateEmailMerge("r/箱%2FA20.eml", "new"));
  EXPECT_FALSE(db.updateEmailMerge("r/箱%2FA9.eml", "unknown"));

  EXPECT_EQ(mails("r/箱%2FA"), "new middle old");
  // Limit 1 with offset 1 skips "new" and returns the second newest.
  EXPECT_EQ(mails("r/箱%2FA", 1, 1), "middle");
  // The full name of a mail works as a key too, in any case, and then yields just that mail.
  EXPECT_EQ(mails("R/箱%2FA1.eml"), "old");
  EXPECT_EQ(mails("r/箱%2FA9.eml"), "");
}

TEST_F(MailImport, ARootListsOnlyItsOwnFolders) {
  // As a LIKE pattern, a_b would also match a-b, and as a bare prefix it would match a_b2.
  for (const char* folder : {"a_b/IN", "a_b2/IN", "a-b/IN"})
    ASSERT_TRUE(db.saveEmailVersion(folder, 7));
  // This mail has a time, so it must stay out of a list of entries without one.
  ASSERT_TRUE(db.saveEmailMerge({.email = "a_b/IN1.eml", .time = "2020-01-01 00:00:00"}));
  std::vector<EmailMergeItem> folders;
  db.loadEmailsWithoutTime("a_b", folders);
  EXPECT_EQ(listOf(folders, &EmailMergeItem::email), "a_b/IN");
  EXPECT_EQ(listOf(folders, &EmailMergeItem::version), "7");
  EXPECT_EQ(db.loadEmailVersion("a_b/IN"), 7);
  // An unknown folder has version 0, which is not reported as an error.
  EXPECT_EQ(db.loadEmailVersion("a_b/OUT"), 0);
}

class Settings : public DbTest {
 protected:
  // Values are the module's name plus a letter, which makes "ma", "mv", "na" and "nv". The entry
  // without a key is skipped, and the call still succeeds.
  void fill() {
    for (const std::string module : {"m", "n"}) {
      ASSERT_TRUE(db.setConfigValues(
          {entry("a", module + "a"), entry("", "skipped"), entry("version", module + "v")},
          module));
    }
  }
  static ConfigPtr entry(const std::string& key, const std::string& value) {
    return shared<TConfig>({key, value});
  }
  // An empty module name reads from all modules.
  std::string values(const std::vector<std::string>& keys, const std::string& module) {
    ConfigList entries;
    EXPECT_TRUE(db.getConfigs(keys, entries, module));
    return listOf(entries, &TConfig::iValue);
  }
  // The version is named here because a read without keys would leave it out.
  std::string stored() { return values({"a", "b", "version"}, ""); }
};

TEST_F(Settings, TheVersionComesOnlyWhenNamed) {
  fill();
  EXPECT_EQ(values({}, ""), "ma na");
  EXPECT_EQ(values({"version"}, "n"), "nv");
  std::string value;
  // Unlike the list read, a single value needs its module: an empty name finds nothing.
  EXPECT_FALSE(db.getConfigValue("a", value, ""));
  EXPECT_TRUE(db.getConfigValue("a", value, "n"));
  EXPECT_EQ(value, "na");
}

TEST_F(Settings, DeletionsTakeOnlyWhatTheyName) {
  // Each case gives a deletion and the values that survive it. An empty key or module stands for
  // all of them. With inList false the named keys are the ones kept, so only "na" goes; with
  // inList true an empty list names nothing and deletes nothing.
  const std::pair<std::function<bool()>, const char*> kCases[] = {
      {[&] { return db.deleteConfig("a", "m"); }, "mv na nv"},
      {[&] { return db.deleteConfig("a", ""); }, "mv nv"},
      {[&] { return db.deleteConfig("", "m"); }, "na nv"},
      {[&] { return db.deleteConfig("", ""); }, ""},
      {[&] { return db.deleteConfigs({"version"}, /*inList=*/false, "n"); }, "ma mv nv"},
      {[&] { return db.deleteConfigs({}, /*inList=*/true, ""); }, "ma mv na nv"},
  };
  for (const auto& [deletion, left] : kCases) {
    // Filling again restores the rows that the case before has deleted.
    fill();
    EXPECT_TRUE(deletion());
    EXPECT_EQ(stored(), left);
  }
}

TEST_F(Settings, AFailureEndsAListAndUndoesATransaction) {
  directorySql(refuseInserts("UserConfig", "new.iValue = 'refused'"));
  // The refused entry stands in the middle: "a" is written before it, and "version" must no longer
  // be tried.
  const ConfigList entries{entry("a", "1"), entry("b", "refused"), entry("version", "2")};
  // Inside the transaction the written "a" is undone as well. The same call without one leaves it
  // in place.
  EXPECT_FALSE(db.inDirectoryTransaction([&] { return db.setConfigValues(entries, "m"); }));
  EXPECT_EQ(stored(), "");
  EXPECT_FALSE(db.setConfigValues(entries, "m"));
  EXPECT_EQ(stored(), "1");
}

}  // namespace
}  // namespace lvrx::test
