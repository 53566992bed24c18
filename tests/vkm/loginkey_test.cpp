#include <algorithm>

#include "common/settings.h"
#include "vkm/fixtures.h"
#include "vkm/storereplacement.h"

namespace vkm {
namespace {

class LoginKey : public KeyStoreTest {
 protected:
  void SetUp() override {
    for (const std::string& uid : uids) publicKeys.push_back(folder.publicKeyOf(uid));
  }

  using Files = std::vector<std::pair<std::string, bool>>;

  // Each store file, and whether a copy under the new key lies beside it.
  Files files() const {
    Files state;
    for (const std::string& uid : uids) {
      const std::string path = folder.storePath(uid);
      state.emplace_back(lvrx::readFile(path).value(), lvrx::fileExists(path + ".bak"));
    }
    return state;
  }

  // As a reset from `before` to `after` that a crash cut short before the stores `unmoved` moved.
  void cutShort(const Files& before, const Files& after,
                std::initializer_list<size_t> unmoved) const {
    for (const size_t i : unmoved) {
      lvrx::writeFile(folder.storePath(uids[i]), before[i].first);
      lvrx::writeFile(folder.storePath(uids[i]) + ".bak", after[i].first);
    }
  }

  // Whether any copy of a reset or any journal is left in the folder.
  bool leftovers() const {
    return std::ranges::any_of(lvrx::fileNamesIn(folder.path()), [](const std::string& name) {
      return name.ends_with(".bak") || name.ends_with(".old") || name.starts_with("keyreset.");
    });
  }

  // A journal's text, naming the stores `named`.
  std::string journalOf(std::initializer_list<size_t> named) const {
    std::string text;
    for (const size_t i : named) text += lvrx::fileNameOf(folder.storePath(uids[i])) + "\n";
    return text;
  }

  const std::vector<std::string> uids{"a", "b", "c", "d", "e"};
  const std::string oldKey = folder.loginKey;
  const std::string journal = folder.path() + "/keyreset.undo";
  const std::string earlierJournal = folder.path() + "/keyreset.journal";
  std::vector<std::string> publicKeys;
};

TEST_F(LoginKey, AResetKeepsTheKeyPairsUnderTheNewKey) {
  ASSERT_TRUE(vkmBatchResetLoginKey({"a", "b", "no store", "c", "d", "e", "a"}, oldKey, "new key"));
  EXPECT_EQ(findVKMSDK("a")->vkmCheckLoginKey("new key"), kOk);
  EXPECT_EQ(findVKMSDK("a")->vkmCheckLoginKey(oldKey), kErrWrongLoginKey);
  EXPECT_EQ(findVKMSDK("a")->vkmCheckLoginKey(""), kErrWrongLoginKey);
  EXPECT_EQ(reopen("a"), kErrStoreLocked);
  folder.loginKey = "new key";
  for (size_t i = 0; i < uids.size(); ++i) EXPECT_EQ(folder.publicKeyOf(uids[i]), publicKeys[i]);

  ASSERT_TRUE(vkmBatchResetLoginKey({"b"}, "new key", ""));
  EXPECT_EQ(findVKMSDK("b")->vkmCheckLoginKey(lvrx::settings::kDefaultLoginKey.value()), kOk);
}

TEST_F(LoginKey, AFailedResetChangesNoStore) {
  // Without the folder's list, as a store made by an earlier version, only "c" moves.
  lvrx::removeFile(folder.path() + "/stores.list");
  ASSERT_TRUE(vkmBatchResetLoginKey({"c"}, oldKey, "the odd one out"));
  lvrx::writeFile(folder.storePath("damaged"), std::string(6432, '\0'));
  const auto before = files();
  const struct {
    std::vector<std::string> uids;
    const char* newKey;
    int code;
  } cases[] = {{uids, "new key", kErrWrongLoginKey},
               {{"a", ""}, "new key", kErrNoStore},
               {{"a", "damaged"}, "new key", kErrBadStore},
               {{"a"}, "short", kErrStoreLocked}};
  for (const auto& c : cases) {
    EXPECT_FALSE(vkmBatchResetLoginKey(c.uids, oldKey, c.newKey));
    EXPECT_EQ(vkmGetLastError(), c.code);
  }
  EXPECT_FALSE(vkmBatchResetLoginKey(std::vector<std::string>(51, "a"), oldKey, "new key"));

  lvrx::createDirectories(folder.storePath("z") + ".bak");
  folder.publicKeyOf("z");
  EXPECT_FALSE(vkmBatchResetLoginKey({"a", "z"}, oldKey, "new key"));
  EXPECT_EQ(vkmGetLastError(), kErrWriteFailed);
  EXPECT_TRUE(files() == before);
}

TEST_F(LoginKey, AResetReachesTheStoresOfTheFolderThatItIsNotGiven) {
  folder.loginKey = "another login key";
  const std::string stranger = folder.publicKeyOf("stranger");
  folder.loginKey = oldKey;
  folder.forgetOpenStores();

  ASSERT_TRUE(vkmBatchResetLoginKey({"a"}, oldKey, "new key"));
  folder.loginKey = "new key";
  for (size_t i = 0; i < uids.size(); ++i) EXPECT_EQ(folder.publicKeyOf(uids[i]), publicKeys[i]);
  // A store that the old key did not open is left as it was.
  EXPECT_EQ(reopen("stranger"), kErrStoreLocked);
  folder.loginKey = "another login key";
  EXPECT_EQ(folder.publicKeyOf("stranger"), stranger);
}

TEST_F(LoginKey, ADeletedStoreLeavesTheList) {
  releaseVKMSDK("b");
  const std::string list = lvrx::readFile(folder.path() + "/stores.list").value();
  EXPECT_EQ(list, "a\nc\nd\ne\n");
  // Made again, it is listed again.
  folder.publicKeyOf("b");
  ASSERT_TRUE(vkmBatchResetLoginKey({}, oldKey, "new key"));
  EXPECT_EQ(findVKMSDK("b")->vkmCheckLoginKey("new key"), kOk);
}

TEST_F(LoginKey, ADamagedListOnlyLosesTheStoresItNoLongerNames) {
  const auto before = files();
  using namespace std::string_literals;
  std::string damaged = "\0\xff\n\nno store\n"s;
  damaged.append(300, 'x').append("\nc");
  lvrx::writeFile(folder.path() + "/stores.list", damaged);
  ASSERT_TRUE(vkmBatchResetLoginKey({"a"}, oldKey, "new key"));
  EXPECT_EQ(findVKMSDK("a")->vkmCheckLoginKey("new key"), kOk);
  EXPECT_EQ(findVKMSDK("c")->vkmCheckLoginKey("new key"), kOk);
  EXPECT_EQ(lvrx::readFile(folder.storePath("b")), before[1].first);
}

TEST_F(LoginKey, TheListedStoresCountTowardsTheLimit) {
  for (int i = 0; i < 46; ++i) folder.publicKeyOf("more " + std::to_string(i));
  const auto before = files();
  EXPECT_FALSE(vkmBatchResetLoginKey({"a"}, oldKey, "new key"));
  EXPECT_TRUE(files() == before);
  releaseVKMSDK("more 0");
  EXPECT_TRUE(vkmBatchResetLoginKey({"a"}, oldKey, "new key"));
}

// As the library's start after a crash: the files stay, and the folder is set again.
void restartLibrary(const lvrx::test::KeyStoreFolder& folder) {
  folder.forgetOpenStores();
  ASSERT_EQ(vkmSetFolder(folder.path()), kOk);
}

// A batch is made only once its journal is gone: whatever moment a crash cuts it short at, the
// next start gives every store its old content back.
TEST_F(LoginKey, TheNextStartUndoesAResetThatACrashCutShort) {
  const auto before = files();
  ASSERT_TRUE(vkmBatchResetLoginKey({"a"}, oldKey, "new key"));  // All five are listed.
  const auto after = files();
  const auto old = [&](size_t i) { return folder.storePath(uids[i]) + ".old"; };
  // Each store: 0 not moved, 1 moved, 2 moved and put back, 3 put back but for its old copy.
  const std::vector<std::vector<int>> moments = {{0, 0, 0, 0, 0}, {1, 1, 0, 0, 0}, {1, 1, 1, 1, 1},
                                                 {2, 2, 1, 1, 0}, {2, 2, 2, 2, 3}, {2, 3, 0, 0, 0}};
  for (const std::string& names : {journalOf({0, 1, 2, 3, 4}), std::string(7, '\0')}) {
    for (const std::vector<int>& states : moments) {
      for (size_t i = 0; i < states.size(); ++i) {
        const std::string store = folder.storePath(uids[i]);
        lvrx::writeFile(store, (states[i] == 1 ? after : before)[i].first);
        if (states[i] == 0) lvrx::writeFile(store + ".bak", after[i].first);
        if (states[i] != 2) lvrx::writeFile(old(i), before[i].first);
      }
      lvrx::writeFile(journal, names);
      restartLibrary(folder);
      EXPECT_TRUE(files() == before) << names.size() << testing::PrintToString(states);
      EXPECT_FALSE(leftovers());
    }
  }
  for (size_t i = 0; i < uids.size(); ++i) EXPECT_EQ(folder.publicKeyOf(uids[i]), publicKeys[i]);
}

// What a put-back cannot restore keeps the journal: until then no other reset begins, and a later
// start undoes the rest.
TEST_F(LoginKey, AStoreThatCannotBePutBackKeepsTheJournal) {
  const auto before = files();
  ASSERT_TRUE(vkmBatchResetLoginKey({"a"}, oldKey, "new key"));
  // Cut short once every store had moved, and a directory stands where "a" is to go back.
  for (size_t i = 0; i < uids.size(); ++i) {
    lvrx::writeFile(folder.storePath(uids[i]) + ".old", before[i].first);
  }
  const std::string a = folder.storePath("a");
  lvrx::removeFile(a);
  ASSERT_TRUE(lvrx::createDirectories(a + "/in the way"));
  lvrx::writeFile(journal, journalOf({0, 1, 2, 3, 4}));
  restartLibrary(folder);
  EXPECT_TRUE(lvrx::fileExists(journal));
  EXPECT_FALSE(vkmBatchResetLoginKey({"b"}, "new key", "newer key"));
  EXPECT_EQ(vkmGetLastError(), kErrWriteFailed);
  EXPECT_EQ(lvrx::readFile(folder.storePath("b")), before[1].first);

  lvrx::removeDirectory(a);
  restartLibrary(folder);
  EXPECT_TRUE(files() == before);
  EXPECT_FALSE(leftovers());
}

// Earlier releases kept no old content, and their journal has a start finish the batch instead.
TEST_F(LoginKey, TheNextStartFinishesAnEarlierReleasesReset) {
  const auto before = files();
  ASSERT_TRUE(vkmBatchResetLoginKey({"a", "b"}, oldKey, "new key"));
  const auto after = files();

  // Cut short between the moves: "a" has moved, "b" has not.
  cutShort(before, after, {1});
  lvrx::writeFile(earlierJournal, journalOf({0, 1}));
  restartLibrary(folder);
  EXPECT_TRUE(files() == after);
  EXPECT_FALSE(lvrx::fileExists(earlierJournal));

  // Cut short before the journal: every store keeps its old content.
  lvrx::writeFile(folder.storePath("b") + ".bak", before[1].first);
  restartLibrary(folder);
  EXPECT_TRUE(files() == after);
  folder.loginKey = "new key";
  for (size_t i = 0; i < uids.size(); ++i) EXPECT_EQ(folder.publicKeyOf(uids[i]), publicKeys[i]);
}

TEST_F(LoginKey, AnEarlierResetThatTheStartCannotFinishKeepsItsCopiesAndJournal) {
  const auto before = files();
  ASSERT_TRUE(vkmBatchResetLoginKey({"a", "b"}, oldKey, "new key"));
  const auto after = files();

  // Cut short before any move, and a directory stands where "b" is to go.
  cutShort(before, after, {0, 1});
  const std::string b = folder.storePath("b");
  lvrx::removeFile(b);
  ASSERT_TRUE(lvrx::createDirectories(b + "/in the way"));
  lvrx::writeFile(earlierJournal, journalOf({0, 1}));
  restartLibrary(folder);
  EXPECT_TRUE(lvrx::fileExists(b + ".bak"));
  EXPECT_TRUE(lvrx::fileExists(earlierJournal));

  lvrx::removeDirectory(b);
  restartLibrary(folder);
  EXPECT_TRUE(files() == after);
  EXPECT_FALSE(lvrx::fileExists(earlierJournal));
}

// An earlier release's journal of a reset that began to move, cut, zeroed or emptied by damage.
TEST_F(LoginKey, ADamagedEarlierJournalStillFinishesTheReset) {
  const auto before = files();
  ASSERT_TRUE(vkmBatchResetLoginKey({"a", "b", "c"}, oldKey, "new key"));
  const auto after = files();
  const std::string names = journalOf({0, 1, 2});
  for (const std::string& damaged :
       {names.substr(0, names.size() / 2), std::string(names.size(), '\0'), std::string()}) {
    cutShort(before, after, {1, 2});
    lvrx::writeFile(earlierJournal, damaged);
    restartLibrary(folder);
    EXPECT_TRUE(files() == after) << damaged.size();
    EXPECT_FALSE(lvrx::fileExists(earlierJournal));
  }
}

TEST(StrayCopies, TheStartDeletesWhatInterruptedWritesLeftAndNothingElse) {
  const lvrx::test::KeyStoreFolder folder;
  const std::string hex = "0123456789abcdef0123456789abcdef";
  const std::string guid = "0123456789ABCDEF0123456789ABCDEF";
  const std::vector<std::string> strays = {
      hex + "_s.cfs",          hex + "_s.cfs.Ab3xYz",     hex + ".cfs.Ab3xYz",
      hex + ".cfs.bak",        hex + ".cfs.bak.Ab3xYz",   hex + ".cfs.old",
      hex + ".cfs.old.Ab3xYz", hex + ".cfs." + guid,      hex + ".cfs." + guid + ".Ab3xYz",
      "stores.list.Ab3xYz",    "keyreset.journal.Ab3xYz", "keyreset.undo.Ab3xYz"};
  const std::vector<std::string> kept = {hex + ".cfs",
                                         hex + ".cfs.damaged-1767000000000000",
                                         "stores.list",
                                         "ann@one.test.cfs",
                                         "ann@one.test.cfs.Ab3xYz",
                                         "notes.txt",
                                         "0123456789ABCDEF0123456789ABCDEF_s.cfs",
                                         hex + ".cfs.Ab3xY",
                                         hex + "_s.cfs.Ab3xYz1",
                                         hex + ".cfs.baks",
                                         "x" + hex + "_s.cfs"};
  for (const auto& names : {strays, kept}) {
    for (const std::string& name : names) folder.write(name, "keys");
  }
  restartLibrary(folder);
  for (const std::string& name : strays) EXPECT_FALSE(lvrx::fileExists(folder.file(name))) << name;
  for (const std::string& name : kept) EXPECT_TRUE(lvrx::fileExists(folder.file(name))) << name;
}

TEST(StoreReplacement, PutsBackEarlierStoresWhenAMoveFails) {
  const lvrx::test::TempDir dir;
  StoreReplacement replacement(dir.path());
  lvrx::writeFile(replacement.add(dir.write("1", "old")), "new");
  replacement.add(dir.write("2", "old"));  // Its copy is never written.
  EXPECT_FALSE(replacement.commit());
  EXPECT_EQ(dir.read("1"), "old");
  EXPECT_EQ(dir.read("2"), "old");
}

}  // namespace
}  // namespace vkm
