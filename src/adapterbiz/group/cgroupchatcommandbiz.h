#pragma once

#include "adapterbiz/iactioncommandbiz.h"

namespace lvrx {

// The commands about groups and their members.
class CGroupChatCommandBiz : public IActionCommandBiz {
 public:
  CGroupChatCommandBiz() {
    addCommands(membershipCommands());
    addCommands(queryCommands());
    addCommands(settingCommands());
  }

 private:
  static CommandTable membershipCommands();
  static CommandTable queryCommands();
  static CommandTable settingCommands();
};

}  // namespace lvrx
