/*
 * Tests the file helpers on a real temporary directory, with emphasis on what must survive a
 * failure: the source, an existing target and whatever a link points to. The fixture creates a new
 * directory for each test, and entryCount() reveals leftovers there. Some cases depend on Linux,
 * namely /dev/full and /dev/shm.
 */
#include "common/files.h"
#include "common/setaside.h"

#include <gmock/gmock.h>

#include <filesystem>

#include "common/ids.h"
#include "common/scopeexit.h"
#include "support/tempdir.h"

namespace lvrx {
namespace {

namespace fs = std::filesystem;

class Files : public testing::Test {
 protected:
  // Counts the top level only; a folder is one entry whatever it contains.
  int entryCount() const { return std::ranges::distance(fs::directory_iterator(dir_.path())); }

  const test::TempDir dir_;
};

TEST_F(Files, SizesAndRanges) {
  // An empty path and a directory have size 0, and only the missing file gives -1, so 0 does not
  // prove that a file exists.
  EXPECT_EQ(fileSize(""), 0);
  EXPECT_EQ(fileSize(dir_.path()), 0);
  EXPECT_EQ(fileSize(dir_.file("missing")), -1);
  EXPECT_FALSE(readFile(dir_.path()));

  const std::string path = dir_.write("file", "abcdef");
  EXPECT_EQ(readFileRange(path, 2, 4), "cdef");
  // A range must lie wholly within the file: 2 + 5 passes the end at 6, and nothing is returned
  // instead of a shorter piece. With INT64_MAX, offset plus length would overflow if simply added.
  EXPECT_FALSE(readFileRange(path, 2, 5));
  EXPECT_FALSE(readFileRange(path, -1, 1));
  EXPECT_FALSE(readFileRange(path, 1, INT64_MAX));

  // 5 GiB does not fit in 32 bits. Growing the file this way normally leaves a hole that takes up
  // no disk space and reads as zeros.
  constexpr int64_t kHuge = 5LL << 30;
  fs::resize_file(path, kHuge);
  EXPECT_EQ(fileSize(path), kHuge);
  EXPECT_EQ(readFileRange(path, kHuge - 1, 1), std::string(1, '\0'));
}

TEST_F(Files, Paths) {
  const std::array<std::string, 4> kCases[] = {
      {"a/b\\c.tar.gz", "a/b", "c.tar", "gz"},
      {"name", "", "name", ""},
      {"/x.txt", "", "/x", "txt"},
      {"d.ir/.hidden", "d.ir", "", "hidden"},
  };
  for (const auto& expected : kCases) {
    // The question marks prove that each output is written, even where the expected part is empty.
    std::array<std::string, 4> found{expected[0], "?", "?", "?"};
    splitPath(found[0], found[1], found[2], found[3]);
    EXPECT_EQ(found, expected);
  }
  EXPECT_EQ(joinPath("a/", "/b"), "a/b");

  dir_.write("a.txt", "");
  dir_.write("a(1).txt", "");
  std::string path;
  // The last argument is the highest number to try: a(1) is taken, so 1 fails and 2 yields a(2).
  EXPECT_EQ(uniqueFilePath(dir_.path(), "a", "txt", path, 1), -1);
  EXPECT_EQ(uniqueFilePath(dir_.path(), "a", "txt", path, 2), 2);
  EXPECT_EQ(path, dir_.file("a(2).txt"));
}

TEST_F(Files, CreateDirectoriesTellsTheTruth) {
  EXPECT_TRUE(createDirectories(dir_.file("a//b/c/")));
  EXPECT_TRUE(createDirectories(dir_.file("a/b")));
  // A regular file stands where a parent directory is needed.
  EXPECT_FALSE(createDirectories(dir_.write("file", "") + "/below"));
}

TEST_F(Files, RemovingSparesWhatLinksPointTo) {
  const std::string precious = dir_.write("outside/precious", "x");
  dir_.write("tree/deep/file", "x");
  // One link lies inside the tree and one beside it, so both recursive removal and direct removal
  // of a link are covered.
  fs::create_directory_symlink(dir_.file("outside"), dir_.file("tree/link"));
  fs::create_directory_symlink(dir_.file("outside"), dir_.file("link"));

  EXPECT_FALSE(removeFile(dir_.file("tree")));
  EXPECT_TRUE(removeDirectory(dir_.file("tree")));
  // With the trailing slash the system would resolve the link to its target, so the slash has to
  // be dealt with before removing.
  EXPECT_TRUE(removeDirectory(dir_.file("link/")));
  EXPECT_FALSE(removeDirectory(dir_.file("tree")));
  EXPECT_TRUE(fileExists(precious));
  EXPECT_EQ(entryCount(), 1);
}

// What is set aside is kept with its bytes, but a link is never kept: another program would follow
// it. Both come back as they were when the replacement fails.
TEST_F(Files, SetsAsideFilesAndRemovesLinks) {
  const std::string file = dir_.write("store", "damaged bytes");
  const std::string precious = dir_.write("outside/precious", "x");
  const std::string link = dir_.file("linked");
  fs::create_symlink(precious, link);

  const SetAside kept = setAsideAsDamaged(file);
  ASSERT_TRUE(kept);
  EXPECT_FALSE(entryExists(file));
  EXPECT_EQ(readFile(kept.copy), "damaged bytes");
  const SetAside removed = setAsideAsDamaged(link);
  ASSERT_TRUE(removed);
  EXPECT_EQ(removed.copy, "");
  EXPECT_EQ(removed.linkText, precious);
  // Left are the outside folder and the copy of the store; the link itself is gone, with its
  // target kept in linkText for undo.
  EXPECT_EQ(entryCount(), 2);
  EXPECT_EQ(readFile(precious), "x");

  EXPECT_TRUE(kept.undo(file));
  EXPECT_TRUE(removed.undo(link));
  EXPECT_EQ(readFile(file), "damaged bytes");
  EXPECT_EQ(fs::read_symlink(link), precious);
  EXPECT_EQ(entryCount(), 3);
  EXPECT_FALSE(setAsideAsDamaged(dir_.file("missing")));
}

TEST_F(Files, CopyReportsFailureAndLosesNothing) {
  const std::string content(100000, 'x');
  const std::string source = dir_.write("source", content);
  const std::string target = dir_.write("target", content + "longer");
  // Writing to /dev/full fails with "no space left", so the copy must report errors that appear
  // only on writing.
  EXPECT_FALSE(copyFile(source, "/dev/full"));
  // The same file under another spelling: opening it for writing first would empty the source.
  EXPECT_TRUE(copyFile(source, dir_.file("./source")));
  // The old target is longer, so its surplus must be cut off. The failed copy of a directory below
  // must leave this content alone.
  EXPECT_TRUE(copyFile(source, target));
  EXPECT_FALSE(copyFile(dir_.path(), target));
  EXPECT_EQ(readFile(target), content);
}

TEST_F(Files, MoveNeverOverwrites) {
  // /dev/shm is usually a separate file system, where a plain rename fails and the move has to
  // copy and then delete.
  const std::string otherDevice = "/dev/shm/" + createGuid();
  const ScopeExit cleanUp([&] { removeDirectory(otherDevice); });
  for (const std::string& target : {dir_.file("target"), otherDevice}) {
    const std::string source = dir_.write("source", "first");
    EXPECT_TRUE(moveFile(source, target));
    EXPECT_FALSE(fileExists(source));

    // Refused because the target exists, and both files must keep their content.
    EXPECT_FALSE(moveFile(dir_.write("source", "second"), target));
    EXPECT_EQ(readFile(source), "second");
    EXPECT_EQ(readFile(target), "first");
  }
}

TEST_F(Files, AtomicWriteLeavesNoTemporaryFile) {
  EXPECT_TRUE(writeFileAtomically(dir_.write("file", "old"), "new"));
  EXPECT_EQ(dir_.read("file"), "new");
  createDirectories(dir_.file("folder"));
  // A file cannot replace a folder, so this fails at the end; the count of 2 shows that the
  // temporary file was removed.
  EXPECT_FALSE(writeFileAtomically(dir_.file("folder"), "new"));
  EXPECT_EQ(entryCount(), 2);
}

}  // namespace
}  // namespace lvrx
