// The zip archive around a downloaded attachment.
#include <filesystem>

#include "business/upload/tzipcommon.h"
#include "fuzz/support/target.h"
#include "support/tempdir.h"

namespace lvrx::fuzz {
namespace {

constexpr char kPassword[] = "password";
constexpr char kEarlierContent[] = "earlier";

}  // namespace

Seeds setUp() {
  const test::TempDir folder;
  const std::string source = folder.write("source", "to be or not to be, to be or not to be");
  Seeds seeds;
  for (const char* password : {kPassword, ""}) {
    check(zipDirectory(source, folder.file("seed.zip"), {"name.txt"}, password));
    // Both archives use the same path, so each is read before the next one is written.
    seeds.push_back(folder.read("seed.zip"));
  }
  return seeds;
}

void run(std::string_view input) {
  const test::TempDir folder;
  const std::string archive = folder.write("archive.zip", input);
  // The output file exists beforehand, so that a failed extraction can be told from one that
  // touched it: after a failure it must still hold the earlier content. After a success the
  // content is not compared. The folder is new for each input, which keeps the count of files
  // below exact.
  const std::string output = folder.write("output", kEarlierContent);
  std::string entryName;
  check(unZlibFile(archive, output, kPassword, entryName) ||
        folder.read("output") == kEarlierContent);
  // Nothing but these two files is ever left.
  check(std::distance(std::filesystem::directory_iterator(folder.path()), {}) == 2);
}

}  // namespace lvrx::fuzz
