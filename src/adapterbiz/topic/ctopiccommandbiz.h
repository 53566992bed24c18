#pragma once

#include "adapterbiz/iactioncommandbiz.h"

namespace lvrx {

// The commands that post, fetch and remove topics and their replies.
class CTopicCommandBiz : public IActionCommandBiz {
 public:
  CTopicCommandBiz();
};

}  // namespace lvrx
