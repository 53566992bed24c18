#pragma once

#include "adapterbiz/iactioncommandbiz.h"

namespace lvrx {

inline constexpr int kErrZipFailed = 1;
inline constexpr int kErrKeyMismatch = 11;  // A backup's key is not the one that the service knows.

// The commands that reach the security library directly: backups of key stores, and its
// algorithms one operation at a time.
class CBackupVkmCommandBiz : public IActionCommandBiz {
 public:
  CBackupVkmCommandBiz() {
    addCommands(backupCommands());
    addCommands(cryptoCommands());
  }

 private:
  static CommandTable backupCommands();
  static CommandTable cryptoCommands();
};

}  // namespace lvrx
