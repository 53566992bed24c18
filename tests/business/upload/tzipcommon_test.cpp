/*
 * Packs and unpacks password-protected archives and compares the results with those of the zip and
 * unzip tools, in both directions. The failure tests check that the destination keeps its old
 * content and that no extra file stays behind, which fileCount() shows. The last test checks the
 * permissions of unpacked and copied files.
 */
#include "business/upload/tzipcommon.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "common/files.h"
#include "common/scopeexit.h"
#include "common/text.h"
#include "support/command.h"
#include "support/noise.h"
#include "support/tempdir.h"

namespace lvrx {
namespace {

using test::runCommand;

class Zip : public ::testing::Test {
 protected:
  auto fileCount() const {
    return std::ranges::distance(std::filesystem::directory_iterator(folder_.path()));
  }

  // An empty file, one that compresses very well and one that hardly compresses.
  const std::string contents_[3] = {"", std::string(300'000, 'a'), test::noise(200'000)};
  // Declared before archive_ and output_, whose initialisers ask it for paths.
  test::TempDir folder_;
  const std::string archive_ = folder_.file("a.zip");
  const std::string output_ = folder_.file("out");
  std::string name_;
};

TEST_F(Zip, UnzipAndWeOpenWhatWePack) {
  for (const auto& content : contents_) {
    ASSERT_TRUE(zipDirectory(folder_.write("in", content), archive_, {"b.txt"}, "pass", "root"));
    const auto unzip = runCommand({"unzip", "-p", "-P", "pass", archive_, "root/b.txt"});
    EXPECT_EQ(unzip.status, 0) << unzip.errors;
    EXPECT_TRUE(unzip.output == content);
    ASSERT_TRUE(unZlibFile(archive_, output_, "pass", name_));
    EXPECT_TRUE(readFile(output_) == content);
    // The entry name is the root folder and the given name joined by a slash.
    EXPECT_EQ(name_, "root/b.txt");
  }
  EXPECT_NE(runCommand({"unzip", "-t", "-P", "wrong", archive_}).status, 0);

  // An empty password packs without encryption, so unzip opens the archive whatever password it is
  // given.
  ASSERT_TRUE(zipDirectory(folder_.write("in", "open"), archive_, {"b.txt"}, ""));
  EXPECT_EQ(runCommand({"unzip", "-p", "-P", "any", archive_}).output, "open");
}

TEST_F(Zip, WeOpenTheLastEntryOfWhatZipPacks) {
  for (const auto& content : contents_) {
    for (const char* level : {"-0", "-6"}) {
      // zip adds to an archive that exists, so the one of the previous round has to go first.
      removeFile(archive_);
      ASSERT_EQ(runCommand({"zip", "-j", level, "-P", "pass", archive_, folder_.write("first", "1"),
                            folder_.write("last.jpg", content)})
                    .status,
                0);
      // The archive holds "first" and then "last.jpg", and it is the content and name of the
      // second that must come out. Level -0 stores the data and -6 deflates it.
      ASSERT_TRUE(unZlibFile(archive_, output_, "pass", name_)) << level << content.size();
      EXPECT_TRUE(readFile(output_) == content);
      EXPECT_EQ(name_, "last.jpg");
    }
  }
}

TEST_F(Zip, AWrongPasswordOrDamageFailsAndKeepsTheDestination) {
  ASSERT_TRUE(zipDirectory(folder_.write("in", test::noise(1000)), archive_, {"b"}, "pass"));
  folder_.write("out", "earlier");
  // Enough of them that some pass the header's one-byte check.
  for (int i = 0; i < 1000; ++i)
    ASSERT_FALSE(unZlibFile(archive_, output_, std::to_string(i), name_));
  // Source and destination are the same file here, so unpacking would overwrite the archive while
  // reading it.
  EXPECT_FALSE(unZlibFile(archive_, archive_, "pass", name_));

  const std::string intact = folder_.read("a.zip");
  std::string flipped = intact;
  // Noise does not shrink, so the archive is longer than 1000 bytes and byte 500 lies within the
  // packed data. The cases are a flipped bit, a cut in the middle and an empty file.
  flipped[500] ^= 1;
  for (const auto& damaged : {flipped, intact.substr(0, 500), std::string()}) {
    EXPECT_FALSE(unZlibFile(folder_.write("a.zip", damaged), output_, "pass", name_));
  }
  EXPECT_EQ(folder_.read("out"), "earlier");
  // These are in, a.zip and out, so none of the failed attempts left a temporary file.
  EXPECT_EQ(fileCount(), 3);
}

TEST_F(Zip, APackThatFailsLeavesNothing) {
  const std::string source = folder_.write("in", "content");
  // Two names for a single source file are refused. The next calls try an archive that is its own
  // source, a missing source and a folder as source.
  EXPECT_FALSE(zipDirectory(source, archive_, {"a", "b"}, "pass"));
  EXPECT_FALSE(zipDirectory(source, source, {"a"}, "pass"));
  EXPECT_FALSE(zipDirectory(folder_.file("missing"), archive_, {"a"}, "pass"));
  EXPECT_FALSE(zipDirectory(folder_.path(), archive_, {"a"}, "pass"));
  EXPECT_EQ(folder_.read("in"), "content");
  // 2^32 is 4,294,967,296 bytes, one more than a 32-bit size field can hold.
  std::filesystem::resize_file(source, uint64_t{1} << 32);
  EXPECT_FALSE(zipDirectory(source, archive_, {"a"}, "pass"));
  EXPECT_EQ(fileCount(), 1);
}

TEST_F(Zip, WithoutAPasswordUnpackingCopies) {
  const std::string source = folder_.write("in", "no zip");
  EXPECT_TRUE(unZlibFile(source, output_, "", name_));
  EXPECT_EQ(folder_.read("out"), "no zip");
  // The destination's folder is not created when it is missing.
  EXPECT_FALSE(unZlibFile(source, folder_.file("no/folder"), "", name_));
}

TEST_F(Zip, AFileForTheEngineAloneIsTheUsersAloneEvenUnderALooseUmask) {
  using Access = StagedFile::Access;
  // With 022 a file created with 0666 ends up as 0644, which is the value expected for
  // Access::Umask below.
  const mode_t previousUmask = umask(022);
  // The umask belongs to the whole process, so it is put back even when an ASSERT leaves the test
  // early.
  const ScopeExit restoreUmask([&] { umask(previousUmask); });
  const auto permissionsOf = [](const std::string& path) {
    // Zeroed, so a failed stat yields "0", which matches no expected value.
    struct stat status {};
    stat(path.c_str(), &status);
    return formatString("%o", static_cast<unsigned>(status.st_mode & 0777));
  };
  ASSERT_TRUE(zipDirectory(folder_.write("in", "content"), archive_, {"b.txt"}, "pass"));
  const struct {
    const char* password;
    Access access;
    const char* permissions;
  } kCases[] = {{"pass", Access::Private, "600"},
                {"", Access::Private, "600"},
                {"pass", Access::Umask, "644"},
                {"", Access::Umask, "644"}};
  for (const auto& [password, access, permissions] : kCases) {
    // Removed each time, so that the permissions come from creating the file and not from the
    // round before.
    removeFile(output_);
    ASSERT_TRUE(unZlibFile(archive_, output_, password, name_, access)) << password;
    EXPECT_EQ(permissionsOf(output_), permissions) << password;
  }
  // What was there before is tightened, never widened.
  chmod(output_.c_str(), 0644);
  ASSERT_TRUE(copyFileStream(archive_, output_, Access::Private));
  EXPECT_EQ(permissionsOf(output_), "600");
}

}  // namespace
}  // namespace lvrx
