#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "chat/db/tdbaccess.h"
#include "chat/model/enums.h"
#include "chat/model/fwd.h"

namespace lvrx {

// An account's contacts and its organisation's departments. Reads leave out deleted contacts and
// group entries unless a flag asks for them, and are false when they find nothing.
class ContactTables : public virtual DbAccess {
 public:
  // Adds or replaces whole rows, each in the database of its `myQuarid`, skipping contacts without
  // an address.
  bool saveContactList(const ContactList& contacts);
  bool replaceContactList(const ContactList& contacts) { return saveContactList(contacts); }
  // False when the contact's `ext` has no such member.
  bool removeContactExtKey(std::string_view myQuarid, std::string_view peer,
                           const std::string& key);
  // Writes the `bits` of the contact's status as they are in `status`, its other bits untouched.
  bool setContactStatusBits(std::string_view myQuarid, std::string_view peer, int32_t bits,
                            int32_t status);
  // False when there is no such contact.
  bool deleteContact(std::string_view myQuarid, std::string_view peer);
  // True also when there was nothing to delete. The user's own list cannot be deleted this way.
  bool deleteContactsBySrc(std::string_view myQuarid, ContactSource src);

  // A row that the flags leave out empties `out`.
  bool getContact(std::string_view myQuarid, std::string_view peer, ContactPtr& out,
                  bool includeGroups, bool includeDeleted);
  void getContactsByQuarids(std::string_view myQuarid, const std::vector<std::string>& peers,
                            ContactList& out);
  bool getAccountContacts(std::string_view myQuarid, ContactList& out);
  bool getContactsBySrc(std::string_view myQuarid, ContactSource src, ContactList& out,
                        bool includeGroups);
  bool getAccountContactsByType(std::string_view myQuarid, ContactType type, ContactList& out,
                                bool includeGroups);
  // True also when there are none.
  bool getContactsByType(std::string_view myQuarid, ContactType type, ContactList& out);
  // The mail groups of each account in turn.
  void getType5Contacts(const std::vector<std::string>& myQuarids, ContactList& out);
  // Those whose name, pinyin or address contains `keyword`, by address.
  void searchContacts(std::string_view myQuarid, std::string_view keyword, ContactList& out);

  // The directory that the service at `srcUrl` delivered.
  bool getOrgContactsByUrl(std::string_view myQuarid, std::string_view srcUrl, ContactList& out);
  // Its `org` values, deleted contacts' too: in the departments' order, then those of departments
  // without a place, then those that name no department. Ties go by name.
  bool getContactOrgs(std::string_view myQuarid, std::string_view srcUrl,
                      std::vector<std::string>& out);
  // Its contacts in `org` by `userOrder`, those without one last. Ties go by pinyin.
  bool getOrgContacts(std::string_view myQuarid, std::string_view srcUrl, std::string_view org,
                      ContactList& out);

  // Both are true for an empty list.
  bool saveDepartmentList(std::string_view myQuarid, const DepartmentList& departments);
  bool deleteDepartments(std::string_view myQuarid, const std::vector<std::string>& deptIds);

  // For the other table families. `row` comes from "select *" on Contact; null when it is left out
  // or of an unknown type.
  static ContactPtr readContactRow(const sqlitedb::Row& row, bool includeGroups,
                                   bool includeDeleted);
  // False only when the query fails.
  static bool queryContacts(TChatDb& db, const sqlitedb::Sql& condition, ContactList& out);
};

}  // namespace lvrx
