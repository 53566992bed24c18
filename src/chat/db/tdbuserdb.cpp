/*
 * Hands out the database of an own address, opening it on the first request and answering later
 * ones from a map keyed by the normalised address. On a miss `getDb` looks again under
 * `openingMutex_`, then creates, announces and stores the database. That mutex also guards the
 * settings; `databasesMutex_` guards the map alone and is the inner of the two.
 */
#include "chat/db/tdbuserdb.h"

#include "common/files.h"
#include "common/ids.h"
#include "common/text.h"
#include "tlog/log.h"

namespace lvrx {

using sqlitedb::kLogPrefix;

bool TUserDb::isUsableAddress(std::string_view address) {
  constexpr unsigned char kDelete = 0x7f;
  // Unsigned, because a byte of a UTF-8 character can be negative as a plain char and would then
  // pass for a control byte.
  return contains(address, "@") && std::ranges::none_of(address, [](unsigned char c) {
           return c < ' ' || c == kDelete || c == '/' || c == '\\';
         });
}

void TUserDb::setDir(const std::string& dir, TChatDb::Environment environment) {
  const std::scoped_lock lock(openingMutex_);
  dir_ = dir;
  environment_ = std::move(environment);
}

void TUserDb::setAccountCheck(AccountCheck isOwn) {
  const std::scoped_lock lock(openingMutex_);
  isOwn_ = std::move(isOwn);
}

void TUserDb::setOpenListener(OpenListener listener) {
  const std::scoped_lock lock(openingMutex_);
  openListener_ = std::move(listener);
}

TChatDb* TUserDb::getDb(std::string_view myQuarid) {
  const std::string address = accountAddress(myQuarid);
  if (TChatDb* open = findDb(address)) return open;
  if (!isUsableAddress(address)) return nullptr;

  // Held until the return; `getDbPath` takes it again on this thread, so the mutex has to be
  // recursive.
  const std::scoped_lock opening(openingMutex_);
  // Another thread may have opened the address during the wait above. Storing a second object
  // under the key would destroy the first and leave its callers with dangling pointers.
  if (TChatDb* open = findDb(address)) return open;
  if (dir_.empty()) return nullptr;
  if (isOwn_ && !fileExists(getDbPath(address)) && !isOwn_(address)) {
    LOG_INFO << kLogPrefix << "no database for an address that is not an own account";
    return nullptr;
  }

  std::unique_ptr<TChatDb> db = createDb(address);
  if (!db->getHandle()) {
    LOG_INFO << kLogPrefix << "open database failed:" << address;
    return nullptr;
  }
  LOG_INFO << kLogPrefix << "open db:" << address;
  // The map does not hold the database yet, so no other thread can get it through `findDb` while
  // the listener runs.
  if (openListener_) openListener_(address, *db);
  const std::scoped_lock lock(databasesMutex_);
  return (databases_[address] = std::move(db)).get();
}

TChatDb* TUserDb::findDb(const std::string& address) {
  const std::scoped_lock lock(databasesMutex_);
  const auto open = databases_.find(address);
  return open == databases_.end() ? nullptr : open->second.get();
}

std::string TUserDb::getDbPath(std::string_view myQuarid) {
  const std::scoped_lock lock(openingMutex_);
  return dir_ + "/lvrx_" + accountAddress(myQuarid) + ".db";
}

std::unique_ptr<TChatDb> TUserDb::createDb(const std::string& myQuarid) {
  return std::make_unique<TChatDb>(getDbPath(myQuarid), myQuarid, environment_);
}

void TUserDb::clearDb() {
  LOG_INFO << kLogPrefix << "TUserDb::reset()";
  decltype(databases_) closing;  // Destroyed after the lock is released.
  const std::scoped_lock lock(databasesMutex_);
  closing.swap(databases_);
}

}  // namespace lvrx
