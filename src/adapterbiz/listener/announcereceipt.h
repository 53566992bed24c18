#pragma once

#include "adapterbiz/eventsink.h"
#include "chat/model/tmessage.h"

namespace lvrx {

// The receipt of an event that announces stored messages: it forgets that they wait to be
// announced. False while some could not be forgotten.
EventReceipt announcedOnceHad(const MessageList& messages);

}  // namespace lvrx
