#include "chat/ftsdb/backlogflag.h"

#include <utility>

#include "common/files.h"

namespace lvrx {
namespace {

constexpr char kSet = '1';
constexpr char kClear = '0';

}  // namespace

BacklogFlag::BacklogFlag(const std::string& indexPath) {
  const std::string path = indexPath + "-backlog";
  if (!fileExists(path)) writeFileAtomically(path, {&kClear, 1});
  file_.open(path, std::ios::in | std::ios::out | std::ios::binary);
  isSet_ = file_.get() == kSet;
}

void BacklogFlag::set(bool value) {
  if (std::exchange(isSet_, value) == value) return;
  file_.clear();
  file_.seekp(0).put(value ? kSet : kClear).flush();
}

}  // namespace lvrx
