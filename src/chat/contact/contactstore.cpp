#include "chat/contact/contactstore.h"

#include "chat/model/tcontact.h"
#include "common/text.h"

namespace lvrx {

TError dbResult(bool succeeded) {
  return succeeded ? TError() : TError(kErrFailed, "local db error");
}

ContactPtr findContact(const std::string& myQuarid, const std::string& quarid) {
  ContactPtr contact;
  db().getContact(myQuarid, quarid, contact, /*includeGroups=*/true, /*includeDeleted=*/false);
  return contact;
}

bool removeContact(const std::string& myQuarid, const std::string& quarid) {
  ContactPtr left;
  return db().deleteContact(myQuarid, quarid) ||
         !db().getContact(myQuarid, quarid, left, /*includeGroups=*/true, /*includeDeleted=*/true);
}

ContactList markedDeleted(const std::string& myQuarid, const std::vector<std::string>& quarids) {
  ContactList marked;
  for (const std::string& quarid : quarids) {
    if (const ContactPtr contact = findContact(myQuarid, quarid)) {
      contact->status |= kStatusDeleted;
      marked.push_back(contact);
    }
  }
  return marked;
}

void keepDirectoryFields(const TContact& stored, TContact& changed) {
  if (changed.userOrder == 0) changed.userOrder = stored.userOrder;
  if (changed.detailUrl.empty()) changed.detailUrl = stored.detailUrl;
}

bool addCard(const CardPtr& card) {
  card->cardId = kNoCardId;
  return db().inTransaction(card->quarid, [&] {
    return db().saveCardList({card}) && db().getMaxCardId(card->quarid, card->cardId);
  });
}

TError saveVersion(const std::string& myQuarid, int64_t version, SyncMark list) {
  return dbResult(db().setSyncMark(myQuarid, list, version));
}

bool namesAccount(const std::string& named, const std::string& myQuarid) {
  return named.empty() || equalsIgnoreCase(named, myQuarid);
}

}  // namespace lvrx
