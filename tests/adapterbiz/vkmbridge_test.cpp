#include "adapterbiz/vkmbridge.h"

#include <gtest/gtest.h>

#include "support/tempdir.h"

namespace lvrx {
namespace {

TEST(VkmBridge, ANewLoginKeyHoldsForEveryStoreAndForThoseMadeLater) {
  const test::TempDir folder;
  EXPECT_FALSE(isVkmInitialized(folder.path()));
  setLoginKey("the old key");
  vkm::vkmSetFolder(folder.path());
  vkm::vkmSetPasswordCallback(vkmPasswordCallback);
  const auto open = [](const std::string& name) {
    return vkm::initVKMSDK(name, vkm::kKeyTypeP521);
  };
  ASSERT_TRUE(open(kHostStoreName) && open("ann@one.test"));
  ASSERT_NE(getVkmCommonKey(), "");
  EXPECT_TRUE(isVkmInitialized(folder.path()));

  const std::vector<std::string> tooMany(60, "ann@one.test");
  EXPECT_FALSE(resetStoreKeys(tooMany, "the old key", "a lost key"));
  EXPECT_NE(lastKeyStoreError(), 0);

  EXPECT_FALSE(resetStoreKeys({"ann@one.test"}, "a wrong key", "a lost key"));
  EXPECT_EQ(open("early@one.test")->vkmCheckLoginKey("the old key"), 0);

  ASSERT_TRUE(resetStoreKeys({"ann@one.test"}, "the old key", "the new key"));
  for (const std::string& name : std::vector<std::string>{kHostStoreName, "ann@one.test",
                                                          getVkmCommonUid(), "late@one.test"}) {
    EXPECT_EQ(open(name)->vkmCheckLoginKey("the new key"), 0) << name;
  }
}

}  // namespace
}  // namespace lvrx
