#pragma once

#include "adapterbiz/iactioncommandbiz.h"

namespace lvrx {

// The full-text search commands. Neither search texts nor what they find are logged.
class FtsManagerCommandBiz : public IActionCommandBiz {
 public:
  FtsManagerCommandBiz();
};

}  // namespace lvrx
