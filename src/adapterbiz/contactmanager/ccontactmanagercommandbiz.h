#pragma once

#include "adapterbiz/iactioncommandbiz.h"

namespace lvrx {

// The commands about addresses, domains, contacts, the own cards and private settings. Each
// ccontactmanagercommandbiz_*.cpp holds one of its tables.
class CContactManagerCommandBiz : public IActionCommandBiz {
 public:
  CContactManagerCommandBiz() {
    addCommands(addressCommands());
    addCommands(contactCommands());
    addCommands(cardCommands());
    addCommands(serviceCommands());
  }

 private:
  static CommandTable addressCommands();  // With those about domains.
  static CommandTable contactCommands();
  static CommandTable cardCommands();     // With the private settings.
  static CommandTable serviceCommands();  // Those that the contact manager has no part in.
};

}  // namespace lvrx
