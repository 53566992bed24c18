/*
 * Reads the clear header of each given backup file and collects its fields in a map keyed by path.
 * The encrypted part is not touched, so no key is needed. A file that fails a check is logged and
 * left out, and the others are still processed.
 */
#include "common/files.h"
#include "platform/file.h"
#include "vkm/backupheader.h"
#include "vkm/vkmlog.h"
#include "vkm/vkmsdk.h"

namespace vkm {
namespace {

using lvrx::platform::File;

std::optional<BackupHeader> readHeader(const std::string& path) {
  if (!lvrx::fileExists(path)) {
    vkmlog::log("vkmGetBackFileInfo file is not exist,file:", path);
    return std::nullopt;
  }
  File file = File::openRegular(path.c_str(), File::Mode::Read);
  // The read needs room for the whole header of 600 bytes, since the magic is its last field.
  std::string start(sizeof(BackupHeader), '\0');
  if (!file.isOpen() || !file.read(start)) {
    vkmlog::log("vkmGetBackFileInfo open file failed,file:", path);
    return std::nullopt;
  }
  const auto header = recordFrom<BackupHeader>(start);
  // The field has 32 bytes and the magic 8, so only the beginning is compared.
  if (header.magic.all().starts_with(kStoreMagic)) return header;
  vkmlog::log("vkmGetBackFileInfo read file failed,file:", path);
  return std::nullopt;
}

}  // namespace

void vkmGetBackFileInfo(const std::vector<std::string>& paths,
                        std::map<std::string, BackupFileInfo>& infos) {
  vkmlog::log("vkmGetBackFileInfo, size is ", paths.size());
  for (const std::string& path : paths) {
    vkmlog::log("vkmGetBackFileInfo,process file : ", path);
    const auto header = readHeader(path);
    if (!header) continue;
    // emplace() keeps an entry that the map already has for this path, so a second call does not
    // refresh it.
    infos.emplace(path, BackupFileInfo{.uid = std::string(header->uid.text()),
                                       .version = std::string(header->version.text()),
                                       .tip = std::string(header->tip.text()),
                                       .description = std::string(header->description.text()),
                                       .time = header->time});
    vkmlog::log("vkmGetBackFileInfo,process file success!!! file: ", path);
  }
}

}  // namespace vkm
