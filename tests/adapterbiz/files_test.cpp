/*
 * Tests the path and file helpers and the marker that schedules the wiping of a folder. The cases
 * that touch the disk work inside a TempDir, and the reset tests pair each wipe or write with
 * something that has to survive it.
 */
#include <gmock/gmock.h>

#include <filesystem>

#include "adapterbiz/filehelpers.h"
#include "adapterbiz/resetmarker.h"
#include "common/files.h"
#include "support/tempdir.h"

namespace lvrx {
namespace {

namespace fs = std::filesystem;
using testing::ElementsAre;

TEST(FileHelpers, TakePathsApart) {
  EXPECT_EQ(getFileName(R"(C:\d/f.txt)"), "f.txt");
  EXPECT_EQ(getFileName(R"(d\)"), "");
  EXPECT_EQ(getFileDirectory("C:/d/f.txt"), "C:/d/");
  // Without a separator the text comes back unchanged.
  EXPECT_EQ(getFileDirectory("f.txt"), "f.txt");
  EXPECT_EQ(ensureTrailingSeparator("d"), "d/");
  EXPECT_EQ(ensureTrailingSeparator(R"(d\)"), R"(d\)");
  EXPECT_EQ(ensureTrailingSeparator(""), "");
  EXPECT_EQ(numberedFilename("a.b.txt", 2), "a.b(2).txt");
  // The dot in "v1.2" belongs to a folder, so the number goes at the end.
  EXPECT_EQ(numberedFilename("C:/v1.2/file", 3), "C:/v1.2/file3");
}

TEST(FileHelpers, FindCopyAndNumberFiles) {
  const test::TempDir dir;
  const std::string source = dir.write("a.cfs", "store");
  dir.write("folder.cfs/inner.cfs", "");
  dir.write("a.txt", "");

  // An empty target folder means the folder of the source.
  EXPECT_EQ(copyFileTo("", source, "a(1).cfs"), 0);
  EXPECT_EQ(dir.read("a(1).cfs"), "store");
  EXPECT_EQ(copyFileTo(dir.file("missing"), source, "b.cfs"), -1);
  EXPECT_EQ(copyFileTo("", dir.file("missing"), "a.cfs"), -1);
  EXPECT_EQ(makeUniqueFilename(source), dir.file("a(2).cfs"));

  std::vector<std::string> files{"earlier"};
  EXPECT_EQ(findFiles(dir.path(), "*.zip", files, true), 0);
  // folder.cfs is the third name that matches, but only the two files are appended.
  EXPECT_EQ(findFiles(dir.path(), "*.cfs", files, true), 3);
  EXPECT_THAT(files, ElementsAre("earlier", dir.file("a(1).cfs"), source));
}

TEST(ResetMarker, WipesOnlyAMarkedFolderAndFollowsNoLink) {
  const test::TempDir dir;
  const std::string folder = dir.file("sdk");
  const std::string store = dir.write("sdk/deep/a.cfs", "store");
  const std::string outside = dir.write("outside/kept", "kept");
  fs::create_symlink(dir.file("outside"), dir.file("sdk/link"));

  carryOutScheduledReset(folder);
  EXPECT_TRUE(fileExists(store));

  // The marker's name is now a link to an outside file; writing has to replace the link, or "kept"
  // would be overwritten.
  fs::create_symlink(outside, dir.file("sdk/RESET.dat"));
  EXPECT_EQ(writeResetMarker(folder).code, 0);
  EXPECT_EQ(dir.read("sdk/RESET.dat"), "RESET");
  carryOutScheduledReset(folder);
  EXPECT_FALSE(fileExists(folder));
  EXPECT_EQ(dir.read("outside/kept"), "kept");
}

TEST(ResetMarker, ReportsAFailedWriteAndTakesNoEmptyTextForTheWorkingDirectory) {
  const test::TempDir dir;
  // A non-empty folder under the marker's name makes the write fail, and does not count as a
  // marker.
  dir.write("blocked/RESET.dat/file", "");
  EXPECT_EQ(writeResetMarker(dir.file("blocked")).desc, "write reset marker failed");
  EXPECT_FALSE(resetMarkerExists(dir.file("blocked")));
  EXPECT_EQ(writeResetMarker(dir.file("missing")).code, 0);

  const fs::path before = fs::current_path();
  // Inside the temporary folder, an empty path mistaken for the working directory would create or
  // find a marker here.
  fs::current_path(dir.path());
  EXPECT_EQ(writeResetMarker("").code, 0);
  EXPECT_FALSE(fileExists("RESET.dat"));
  dir.write("RESET.dat", "RESET");
  EXPECT_FALSE(resetMarkerExists(""));
  fs::current_path(before);
}

}  // namespace
}  // namespace lvrx
