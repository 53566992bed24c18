#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "chat/db/tchatdb.h"
#include "chat/db/tdbuserdb.h"
#include "chat/db/tdbuserquarid.h"

namespace lvrx {

// What the facade's table families share: the databases, and the ways to pick one.
class DbAccess {
 public:
  // The part before the first ":"; empty when there is none.
  static std::string getMyQuaridOfSession(std::string_view sessionId);

  // The account's chat database, opened on first use. Null when `myQuarid` is no usable address or
  // the file does not open.
  TChatDb* getChatDb(std::string_view myQuarid) { return userDb.getDb(myQuarid); }
  sqlite3* getDbHandle(std::string_view myQuarid) { return chatDb(myQuarid).getHandle(); }

  // Makes the facade operations that `work` calls on the account's chat database one step: no
  // other thread comes between them, and they are all undone, with the result false, when `work`
  // gives false. `work` must neither wait for other threads nor touch another account.
  bool inTransaction(std::string_view myQuarid, const std::function<bool()>& work) {
    return runInTransaction(chatDb(myQuarid), work);
  }
  // The same for the account directory. `work` must not touch a chat database.
  bool inDirectoryTransaction(const std::function<bool()>& work) {
    return runInTransaction(directoryDb_, work);
  }

  TUserDb userDb;

 protected:
  DbAccess() = default;
  ~DbAccess() = default;

  // `getChatDb`, but in place of null a closed database, on which every operation fails.
  TChatDb& chatDb(std::string_view myQuarid);
  TChatDb& chatDbOfSession(std::string_view sessionId);
  TDBUserQuarid& directoryDb() { return directoryDb_; }

  // Groups the non-null `items` by `ownerOf(*item)`, their own address, and calls
  // `write(TChatDb&, items of that account)` for each account. False when an account has no
  // database or a call gives false; the other accounts are written all the same.
  template <typename List>
  bool forEachAccount(const List& items, auto ownerOf, auto write) {
    std::map<std::string, List> accounts;
    for (const auto& item : items) {
      if (item) accounts[std::invoke(ownerOf, *item)].push_back(item);
    }
    bool allWritten = true;
    for (const auto& [myQuarid, own] : accounts) {
      TChatDb* db = getChatDb(myQuarid);
      allWritten &= db && write(*db, own);
    }
    return allWritten;
  }

  // The usual `forEachAccount`: `write(TChatDb&, *item)` for each item, one transaction an account.
  bool writeByAccount(const auto& items, auto ownerOf, auto write) {
    return forEachAccount(items, ownerOf, [&](TChatDb& db, const auto& own) {
      return db.writeEach(own, [&](const auto& item) { return write(db, *item); });
    });
  }

 private:
  static bool runInTransaction(sqlitedb::CQZDBBase& db, const std::function<bool()>& work) {
    if (!db.getHandle()) return false;
    sqlitedb::Transaction transaction = db.beginTransaction();
    return work() && transaction.commit();
  }

  TDBUserQuarid directoryDb_;
  TChatDb closedDb_;
};

}  // namespace lvrx
