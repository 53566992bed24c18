#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "chat/db/tdbaccess.h"
#include "chat/model/fwd.h"

namespace lvrx {

// The phone book: a row for each pair of a number and an address, shared by all accounts. Where an
// entry's `cardContent` is a vCard, its other descriptive fields follow that: in records that are
// read, and in the caller's records when they are written. Reads and deletions are false when they
// find nothing.
class PhoneContactTable : public virtual DbAccess {
 public:
  // Both add or replace whole rows. For an empty list the first is true and the second false.
  bool savePhoneContactList(const PhoneContactList& contacts);
  bool replacePhoneContactList(const PhoneContactList& contacts);
  bool markPhoneContactsRead();

  bool deletePhoneContact(std::string_view phoneNumber, std::string_view quarid);
  bool deletePhoneContactsByNumber(std::string_view phoneNumber);
  bool deletePhoneContactsByQuarid(std::string_view quarid);

  bool getPhoneContactsByNumber(std::string_view phoneNumber, PhoneContactList& out);
  bool getPhoneContactsByQuarid(std::string_view quarid, PhoneContactList& out);
  bool getPhoneContactsByQuarids(const std::vector<std::string>& quarids, PhoneContactList& out);
  PhoneContactList getUnreadPhoneContacts();
  PhoneContactList getReadPhoneContacts();
  // One entry for each address.
  PhoneContactList getAllPhoneContacts();
  // Those whose name, pinyin, address or number contains `keyword`: one for each address, sorted.
  void searchPhoneContacts(std::string_view keyword, PhoneContactList& out);
};

}  // namespace lvrx
