#include "chat/codec/contacthelpers.h"

#include <set>

#include "chat/codec/commalist.h"
#include "chat/db/tdbimpl.h"
#include "chat/model/tcontact.h"
#include "chat/model/vcard.h"
#include "common/ids.h"

namespace lvrx {
namespace {

ContactPtr makeUpContact(const std::string& myQuarid, const std::string& quarid) {
  auto contact = std::make_shared<TContact>();
  contact->quarid = quarid;
  contact->name = addressUser(quarid);
  if (CardPtr card; quarid == myQuarid && LVRXDBImpl::getInstance().getDefaultCard(quarid, card)) {
    contact->name = card->name;
    contact->avatar = card->avatar;
  }
  return contact;
}

}  // namespace

void loadContactsByQuarids(const std::string& myQuarid, const std::string& quarids,
                           ContactList& contacts) {
  const std::vector<std::string> addresses = splitByComma(quarids);
  LVRXDBImpl::getInstance().getContactsByQuarids(myQuarid, addresses, contacts);

  std::set<std::string> known;
  for (const ContactPtr& contact : contacts) known.insert(contact->quarid);
  for (const std::string& address : addresses) {
    if (!known.contains(address)) contacts.push_back(makeUpContact(myQuarid, address));
  }
}

void makeContactVCard(const ContactPtr& contact) {
  VCard card;
  card.name.m_value = contact->name;
  if (contact->isEmail == 0) card.photo.m_value = contact->avatar;
  card.emails.push_back({.m_value = contact->quarid});
  contact->cardContent = vcardToString(card);
}

}  // namespace lvrx
