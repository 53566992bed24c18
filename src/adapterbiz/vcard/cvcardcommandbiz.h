#pragma once

#include "adapterbiz/iactioncommandbiz.h"

namespace lvrx {

// The commands that read and write vCard text for JavaScript.
class CVCardCommandBiz : public IActionCommandBiz {
 public:
  CVCardCommandBiz();
};

}  // namespace lvrx
