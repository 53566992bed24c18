#pragma once

#include <memory>

#include "adapterbiz/iactioncommandbiz.h"

namespace lvrx {

struct TFileCallbackHandle;

// The commands that start and cancel file transfers and build image URLs. A transfer is answered
// at once; its progress and outcome arrive as events, and only after SetCallback().
class CUpDownloadCommandBiz2 : public IActionCommandBiz {
 public:
  CUpDownloadCommandBiz2();

  void SetCallback(IEventSink* sink) override;

 private:
  std::shared_ptr<TFileCallbackHandle> uploadHandle_;
  std::shared_ptr<TFileCallbackHandle> upload2Handle_;  // Of images.
  std::shared_ptr<TFileCallbackHandle> downloadHandle_;
};

}  // namespace lvrx
