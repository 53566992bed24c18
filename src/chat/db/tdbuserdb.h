#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "chat/db/tchatdb.h"

namespace lvrx {

// The registry of chat databases: one for each own address, opened on first use and kept open.
class TUserDb {
 public:
  using OpenListener = std::function<void(const std::string& address, TChatDb& db)>;
  using AccountCheck = std::function<bool(const std::string& address)>;

  // Whether an address may be made a part of a file name: it holds an "@", and no "/", "\" or
  // control byte.
  static bool isUsableAddress(std::string_view address);

  // For the databases opened from now on. With an empty `dir` none opens.
  void setDir(const std::string& dir, TChatDb::Environment environment = {});
  // A database that is not on disk yet is made only for an address that `isOwn` accepts (in
  // accountAddress() form), so that no command makes one for a stranger; without a check, for any.
  void setAccountCheck(AccountCheck isOwn);
  // `listener` gets each database that is opened from now on, with its address in lower case,
  // before anybody can write to it.
  void setOpenListener(OpenListener listener);

  // An own address in any of its forms: letter case and surrounding blanks do not matter. Null for
  // an unusable or refused address, or a file that does not open, which is tried again the next
  // time. The pointer is valid until `clearDb`.
  TChatDb* getDb(std::string_view myQuarid);
  std::string getDbPath(std::string_view myQuarid);

  // Closes every database. None may be in use.
  void clearDb();

 private:
  TChatDb* findDb(const std::string& address);
  std::unique_ptr<TChatDb> createDb(const std::string& myQuarid);

  std::recursive_mutex openingMutex_;
  std::string dir_;
  TChatDb::Environment environment_;
  OpenListener openListener_;
  AccountCheck isOwn_;

  // Is taken inside transactions, so no database is locked while it is held.
  std::mutex databasesMutex_;
  std::map<std::string, std::unique_ptr<TChatDb>> databases_;
};

}  // namespace lvrx
