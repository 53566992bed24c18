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
  TDBUserQuarid directoryDb_;
  TChatDb closedDb_;
};

}  // namespace lvrx
