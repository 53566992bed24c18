/*
 * Checks that a path is split at its last separator and last dot, so the dot in "data.d" is no
 * suffix, and that a missing file has length -1 and no hash.
 */
#include "http/uploadfileinfo.h"

#include <gtest/gtest.h>

namespace krel {
namespace {

TEST(UploadFileInfo, SplitsTheNameBehindEitherSeparator) {
  for (const auto& [path, name, suffix] : {std::tuple{"/missing/a.tar.gz", "a.tar", ".gz"},
                                           {"C:\\data.d\\README", "README", ""},
                                           {"missing.jpg", "missing", ".jpg"}}) {
    const UploadFileInfo file = makeUploadFileInfo(path);
    EXPECT_EQ(file.fileName, name);
    EXPECT_EQ(file.suffix, suffix);
    EXPECT_EQ(file.sha256, "");
    EXPECT_EQ(file.length, -1);
  }
}

}  // namespace
}  // namespace krel
