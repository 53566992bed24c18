/*
 * Keeps one byte, '1' or '0', in a file beside the index, with a copy in memory. The constructor
 * settles what the last process left there, and set() then overwrites the byte in place through
 * the handle that stays open.
 */
#include "chat/ftsdb/backlogflag.h"

#include <utility>

#include "common/files.h"
#include "common/setaside.h"
#include "tlog/log.h"

namespace lvrx {
namespace {

using platform::File;

constexpr char kSet = '1';
constexpr char kClear = '0';

// False when nothing but a regular file can be at `path` now.
bool wasSetAside(const std::string& path) {
  if (!isOtherThanFile(path)) return false;
  const SetAside aside = setAsideAsDamaged(path);
  if (aside) LOG_INFO << "not a file, set aside:" << path << ", " << aside.describe();
  return true;
}

}  // namespace

BacklogFlag::BacklogFlag(const std::string& indexPath) {
  const std::string path = indexPath + "-backlog";
  // Asked before the file is created below, since a path that was set aside then looks merely
  // absent and its lost state would read as clear.
  const bool lost = wasSetAside(path);
  if (!entryExists(path)) writeFileAtomically(path, {&kClear, 1});
  // An empty or unreadable file counts as clear.
  isSet_ = lost || readFile(path).value_or("").starts_with(kSet);
  file_ = File(path.c_str(), File::Mode::Update, File::Access::Private);
  if (lost) file_.write({&kSet, 1});
}

void BacklogFlag::set(bool value) {
  // Setting the value it already has costs no write.
  if (std::exchange(isSet_, value) == value) return;
  if (file_.seek(0)) file_.write({value ? &kSet : &kClear, 1});
}

}  // namespace lvrx
