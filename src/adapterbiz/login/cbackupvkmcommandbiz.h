#pragma once

#include "adapterbiz/iactioncommandbiz.h"

namespace lvrx {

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
