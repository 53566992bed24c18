#include "chat/message/tchatmanager.h"

namespace lvrx {

TError TChatManagerImpl::sendGroupChatMessage(const MessagePtr&) {
  return {kErrFailed, "not implemented"};
}

}  // namespace lvrx
