#include "adapterbiz/resetmarker.h"

#include "adapterbiz/filehelpers.h"
#include "common/files.h"

namespace lvrx {
namespace {

constexpr char kMarkerName[] = "RESET.dat";
constexpr char kMarkerContent[] = "RESET";

}  // namespace

std::string resetMarkerPath(const std::string& folder) { return joinPath(folder, kMarkerName); }

bool resetMarkerExists(const std::string& folder) {
  const std::string marker = resetMarkerPath(folder);
  // Only the marker that SystemReset wrote: a link could lead to any file.
  return !folder.empty() && !isOtherThanFile(marker) && canOpenFile(marker);
}

TError writeResetMarker(const std::string& folder) {
  if (!isDirectory(folder) || writeFileAtomically(resetMarkerPath(folder), kMarkerContent)) {
    return {};
  }
  return {kErrFailed, "write reset marker failed"};
}

void carryOutScheduledReset(const std::string& folder) {
  if (!resetMarkerExists(folder)) return;
  const auto names = listDirectory(folder);
  if (!names) return;
  bool onlyMarkerLeft = true;
  for (const std::string& name : *names) {
    if (name != kMarkerName && !removeDirectory(joinPath(folder, name))) onlyMarkerLeft = false;
  }
  if (onlyMarkerLeft && removeFile(resetMarkerPath(folder))) removeDirectory(folder);
}

}  // namespace lvrx
