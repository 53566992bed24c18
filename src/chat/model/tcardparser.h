#pragma once

#include "chat/model/itcardhandler.h"

namespace lvrx {

// Sets name, pinyin, signature, avatar, organisation and title from a record's vCard. A record
// whose text is not a vCard is left alone. Stateless, so any number of threads may share one.
class TCardParserImpl final : public ITCardHandler {
 public:
  // A list of more than 1500 contacts is spread over up to four threads.
  void handleContactList(const ContactList& contacts) override;
  void handleCard(const CardPtr& card) override;
};

}  // namespace lvrx
