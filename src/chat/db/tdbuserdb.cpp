#include "chat/db/tdbuserdb.h"

#include "common/text.h"
#include "tlog/log.h"

namespace lvrx {

using sqlitedb::kLogPrefix;

bool TUserDb::isUsableAddress(std::string_view address) {
  constexpr unsigned char kDelete = 0x7f;
  return contains(address, "@") && std::ranges::none_of(address, [](unsigned char c) {
           return c < ' ' || c == kDelete || c == '/' || c == '\\';
         });
}

void TUserDb::setDir(const std::string& dir, TChatDb::Environment environment) {
  const std::scoped_lock lock(mutex_);
  dir_ = dir;
  environment_ = std::move(environment);
}

TChatDb* TUserDb::getDb(std::string_view myQuarid) {
  const std::string address = toLower(myQuarid);
  const std::scoped_lock lock(mutex_);
  if (const auto open = databases_.find(address); open != databases_.end())
    return open->second.get();
  if (dir_.empty() || !isUsableAddress(address)) return nullptr;

  std::unique_ptr<TChatDb> db = createDb(address);
  if (!db->getHandle()) {
    LOG_INFO << kLogPrefix << "open database failed:" << address;
    return nullptr;
  }
  LOG_INFO << kLogPrefix << "open db:" << address;
  return (databases_[address] = std::move(db)).get();
}

std::string TUserDb::getDbPath(std::string_view myQuarid) {
  const std::scoped_lock lock(mutex_);
  return dir_ + "/lvrx_" + toLower(myQuarid) + ".db";
}

std::unique_ptr<TChatDb> TUserDb::createDb(const std::string& myQuarid) {
  return std::make_unique<TChatDb>(getDbPath(myQuarid), myQuarid, environment_);
}

void TUserDb::clearDb() {
  LOG_INFO << kLogPrefix << "TUserDb::reset()";
  const std::scoped_lock lock(mutex_);
  databases_.clear();
}

}  // namespace lvrx
