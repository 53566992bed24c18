/*
 * Checks the library's log: how it splits lines into a file a day with one overflow beside it,
 * drops old files, keeps a bound on the total and prints no secret. The first tests drive
 * CVKMLogImplEx alone, with small limits and a clock passed in as a function that reads the test's
 * own `now`, so days pass without waiting. The last one runs the store's calls while standard
 * output is captured, then searches the text.
 */
#include "vkm/vkmlog.h"

#include <gmock/gmock.h>

#include <filesystem>

#include "alg/base64.h"
#include "common/encoding.h"
#include "vkm/fixtures.h"
#include "vkm/keyderivation.h"
#include "vkm/safefile.h"

namespace vkm {
namespace {

TEST(VkmLog, KeepsAFileADayAndOneOverflow) {
  const lvrx::test::TempDir dir;
  std::time_t now = 1'700'000'000;
  vkmlog::CVKMLogImplEx log(/*maxFileSize=*/10, [&] { return now; });
  log.write("before there is a folder");
  EXPECT_FALSE(lvrx::fileExists(log.getLogFileName(0)));
  log.setPath(dir.path());
  log.setPath(dir.file("ignored"));
  const std::string name = "vkmlog" + lvrx::formatLocalTime(now, "%Y-%m-%d") + ".txt";

  // The size is checked before a line goes in, and a file of exactly 10 bytes is not yet over. The
  // first line makes 20 bytes, so "12345678" moves it aside; "a" brings the new file from 10 to
  // 13, so "b" moves that over the earlier overflow, which is lost.
  for (const char* line : {"the first overflow", "12345678", "a", "b"}) log.write(line);
  log.close();
  log.write("c");
  now += 2 * 24 * 60 * 60;
  log.write("later");

  EXPECT_EQ(dir.read(name + ".tmp"), "12345678\r\na\r\n");
  EXPECT_EQ(dir.read(name), "b\r\nc\r\n");
  EXPECT_EQ(lvrx::readFile(log.getLogFileName(now)), "later\r\n");
}

// A month of lines: the files of days more than a week back go as the days pass, and all the log's
// files together never pass the bound.
TEST(VkmLog, KeepsAWeekWithinItsBound) {
  constexpr int64_t kBound = 8 * 1024;
  const lvrx::test::TempDir dir;
  std::time_t now = 1'700'000'000;
  vkmlog::CVKMLogImplEx log(
      vkmlog::CVKMLogImplEx::kMaxFileSize, [&] { return now; }, kBound);
  log.setPath(dir.path());
  const auto bytesOfLogs = [&] {
    int64_t bytes = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
      bytes += entry.file_size();
    return bytes;
  };
  int64_t most = 0;
  for (int day = 0; day < 30; ++day, now += 24 * 60 * 60) {
    // Each line takes 16 bytes with its line end, so days take 320 and 1,920 in turn. Eight days,
    // today and the seven before, would come to 8,960, over the bound of 8,192, so dropping files
    // by age alone would not pass.
    for (int line = 0; line < 20 + 100 * (day % 2); ++line) log.write("KEY size is 32");
    most = std::max(most, bytesOfLogs());
    const std::string weekAgo = log.getLogFileName(now - 8 * 24 * 60 * 60);
    EXPECT_FALSE(lvrx::fileExists(weekAgo)) << day;
  }
  EXPECT_LE(most, kBound);
  // The loop leaves `now` a day after its last write, so this is the newest file, which the bound
  // must not cost.
  EXPECT_TRUE(lvrx::fileExists(log.getLogFileName(now - 24 * 60 * 60)));
}

// A directory where the overflow would go takes no file, so the full file cannot move aside: it
// starts afresh, which keeps the bound, and standard output is told once.
TEST(VkmLog, StaysWithinItsBoundWhereTheFileCannotMove) {
  const lvrx::test::TempDir dir;
  const std::time_t now = 1'700'000'000;
  vkmlog::CVKMLogImplEx log(/*maxFileSize=*/64, [&] { return now; });
  log.setPath(dir.path());
  const std::string path = log.getLogFileName(0);
  std::filesystem::create_directories(path + ".tmp/kept");

  testing::internal::CaptureStdout();
  for (int line = 0; line < 100; ++line) log.write("KEY size is 32");
  const std::string output = testing::internal::GetCapturedStdout();

  // Four lines make 64 bytes, which is not over the limit, so a fifth still goes in: 80 at most.
  EXPECT_LE(lvrx::fileSize(path), 64 + 16);
  const std::string told = "can't move the log file aside:" + path + "; it starts afresh\n";
  // Equal first and last positions mean at most one message, and the next check rules out none.
  EXPECT_EQ(output.find(told), output.rfind(told));
  EXPECT_NE(output.find(told), std::string::npos);
}

using Secrets = KeyStoreTest;

// Standard output has every line of the library's log, and what the algorithms print besides.
TEST_F(Secrets, NeverReachTheLogOrStandardOutput) {
  const std::string path = folder.write(kAdaStoreFile, fixture("store.cfs"));
  const std::string storeKey = storeKeyOf(folder.loginKey, kAda);
  std::string plain = safeTonormal(path, storeKey).value();
  const std::string keyPiece = &plain[nodeOffset(kR3) + kDataOffset];
  const std::string groupKey = "the key of the group is 32 bytes";
  std::string envelope, signature, backup, output;

  testing::internal::CaptureStdout();
  initVKMSDK("a new store", kKeyTypeP521)->vkmSignature("message text", output);
  const auto store = findVKMSDK(kAda);
  store->vkmAsyEncrypt(kKeyTypeSecp256k1, "message text", envelope);
  store->vkmAsyDecrypt(kKeyTypeSecp256k1, envelope, output);
  store->vkmSignature("message text", signature);
  store->vkmVerifySignature("another text", signature);
  vkmAesEncrypt(kSymmetricAes, groupKey, "message text", output, true);
  store->vkmGetBkCFS(backup, "tip");
  store->vkmRestoreCFS(backup);
  store->vkmRestoreCFS(folder.write("cut.cfs", fixture("backup.cfs").substr(0, 1000)));
  store->vkmCheckLoginKey("a wrong guess");
  vkmBatchResetLoginKey({kAda}, folder.loginKey, "the next login key");
  // Marks a plain piece as encrypted, so that decoding it fails. The file is then written under
  // the old login key, which the folder still gives after the reset.
  plain[nodeOffset(kR3) + offsetof(CfsNode, encrypted)] = 1;
  normalTosafe(plain, path, storeKey);
  const int code = reopen(kAda);
  const std::string printed = testing::internal::GetCapturedStdout();

  EXPECT_EQ(code, kErrBadNode);
  // Without this, an empty capture would pass the searches below.
  EXPECT_THAT(printed, testing::ContainsRegex(
                           " \\[[0-9]+][0-9-]{10} [0-9:]{8} \\[[0-9]+]  KEY size is 32\r\n"));
  const std::string secrets[] = {
      folder.loginKey, folder.backupKey, "a wrong guess", storeKey,       kAdaBackupKey,
      keyPiece,        groupKey,         signature,       "message text", "the next login key"};
  for (const std::string& secret : secrets) {
    for (const std::string& form :
         {secret, lvrx::hexEncode(secret), encodeBase64Url(secret), lvrx::base64Encode(secret)}) {
      EXPECT_EQ(printed.find(form), std::string::npos) << form;
    }
  }
}

}  // namespace
}  // namespace vkm
