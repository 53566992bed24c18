#pragma once

#include "adapterbiz/iactioncommandbiz.h"

namespace lvrx {

// The commands that register, log in, log out and configure an account.
class CLoginCommandBiz : public IActionCommandBiz {
 public:
  CLoginCommandBiz();
};

}  // namespace lvrx
