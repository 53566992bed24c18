#pragma once

// Zip archives of one file, protected by the traditional zip cipher. Nothing here throws, and a
// failure leaves no output behind and an existing output untouched.

#include <string>
#include <vector>

#include "business/upload/stagedfile.h"

namespace lvrx {

// Packs the file `source` as the one name in `names`, below `root` unless that is empty. An empty
// password stores it unencrypted. Fails for any other number of names, for a file of 4 GiB or
// more, and when `zipPath` is the source itself.
bool zipDirectory(const std::string& source, const std::string& zipPath,
                  const std::vector<std::string>& names, const std::string& password,
                  const std::string& root = {});

// Unpacks every entry to the file `destination`, which so ends up holding the last, and gives that
// entry's name. The name comes from outside: never use it as a path. Fails for a wrong password,
// for damage, and when `destination` is the archive itself. With an empty password the file is
// copied as it is and `entryName` stays untouched.
// `access` as for a StagedFile.
bool unZlibFile(const std::string& zipPath, const std::string& destination,
                const std::string& password, std::string& entryName,
                StagedFile::Access access = StagedFile::Access::Umask);

// Copies a file so that `destination` never holds only a part of it. `access` as for a StagedFile.
bool copyFileStream(const std::string& source, const std::string& destination,
                    StagedFile::Access access = StagedFile::Access::Umask);

}  // namespace lvrx
