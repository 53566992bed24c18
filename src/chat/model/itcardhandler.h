#pragma once

#include "chat/model/fwd.h"

namespace lvrx {

// Fills the display fields of records that arrive with nothing but their vCard text.
class ITCardHandler {
 public:
  virtual ~ITCardHandler() = default;

  // Both return when the records are filled.
  virtual void handleContactList(const ContactList& contacts) = 0;
  virtual void handleCard(const CardPtr& card) = 0;
};

}  // namespace lvrx
