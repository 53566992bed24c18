#pragma once

#include "adapterbiz/iactioncommandbiz.h"

namespace lvrx {

// The commands about sessions and messages, raw gateway requests, and a few services for the chat
// window. All answer when their work is done, except "sendRawLvrxAsync".
class CChatCommandBiz : public IActionCommandBiz {
 public:
  CChatCommandBiz() {
    addCommands(sessionCommands());
    addCommands(sessionSettingCommands());
    addCommands(messageCommands());
    addCommands(removalCommands());
    addCommands(rawRequestCommands());
    addCommands(utilityCommands());
  }

 private:
  static CommandTable sessionCommands();
  static CommandTable sessionSettingCommands();
  static CommandTable messageCommands();
  static CommandTable removalCommands();
  static CommandTable rawRequestCommands();
  static CommandTable utilityCommands();
};

}  // namespace lvrx
