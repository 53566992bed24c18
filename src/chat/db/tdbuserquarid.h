#pragma once

#include <string>

#include "tdb/cqzdbbase.h"

namespace lvrx {

// The account directory, "quarid.db": what belongs to the installation and to no single account.
// Operations of several statements hold `lock()` or a transaction.
class TDBUserQuarid final : public sqlitedb::CQZDBBase {
 public:
  static constexpr int kVersion = 8;

  // Closes any earlier file and opens the one in `dataDir`, unless that is empty. A failure is
  // logged and leaves the database closed.
  void initDb(const std::string& dataDir);

 private:
  bool createTable() override;
  bool onUpgrade(int oldVersion, int newVersion) override;
};

}  // namespace lvrx
