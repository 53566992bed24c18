/*
 * Tests the tables for contacts, departments and the phone book. Contacts live in a database of
 * their owner, read raw through chatSql, while the phone book is read through directorySql. The
 * reading calls used here append to the list they are given, which several tests use to collect
 * the results of several calls before one comparison. Writing a list goes on after a failed row
 * and reports the failure at the end, so a caller who needs all or nothing has to wrap it in a
 * transaction.
 */
#include <gmock/gmock.h>

#include "chat/db/tablefixture.h"
#include "chat/model/tcontact.h"

namespace lvrx::test {
namespace {

using testing::ElementsAre;

class Contacts : public DbTest {
 protected:
  // The address always comes from the first argument, and the owner is kMe unless the fields name
  // another one.
  static ContactPtr contact(const std::string& address, TContact fields = {}) {
    fields.quarid = address;
    if (fields.myQuarid.empty()) fields.myQuarid = kMe;
    return shared(fields);
  }
  // An order of 0 means that the colleague has no place of their own. The address doubles as the
  // pinyin name, so that sorting by name is easy to foresee.
  static ContactPtr colleague(const std::string& address, const std::string& org, int order = 0) {
    return contact(address, {.src = ContactSource::OrgDirectory,
                             .namePinyin = address,
                             .org = org,
                             .srcUrl = "url",
                             .userOrder = order});
  }
  std::string found(const std::string& keyword) {
    ContactList contacts;
    db.searchContacts(kMe, keyword, contacts);
    return listOf(contacts, &TContact::quarid);
  }
};

TEST_F(Contacts, ARowSurvivesARestart) {
  // The fields are set to values that mostly differ, so that a mix-up of columns shows in the raw
  // row. That row has its own column order: the type, written as 4, comes second and the owner
  // third.
  const ContactPtr saved = contact("a@x", {.type = ContactType::Application,
                                           .cardContent = "card",
                                           .myCardid = 6,
                                           .pubKey = "pk",
                                           .isEmail = 1,
                                           .status = 19,
                                           .src = ContactSource::Device,
                                           .latestCardContent = "latest",
                                           .ext = "{}",
                                           .name = kAwkwardText,
                                           .namePinyin = "ni",
                                           .avatar = "av",
                                           .title = "t",
                                           .org = "o",
                                           .srcUrl = "su",
                                           .detailUrl = "du",
                                           .userOrder = 7,
                                           .cardEdited = true});
  ASSERT_TRUE(db.saveContactList({saved}));
  restart();
  EXPECT_EQ(chatSql("select * from Contact"), "a@x|4|" + kMe + "|card|6|pk|1|19|2|latest|{}|" +
                                                  kAwkwardText + "|ni|av|t|o|su|1|7|du");
  ContactPtr read;
  // The address is matched without regard to case. The two flags, for groups and for deleted
  // contacts, can stay false, since this contact is neither.
  ASSERT_TRUE(db.getContact(kMe, "A@X", read, false, false));
  EXPECT_TRUE(*read == *saved);
}

TEST_F(Contacts, GroupsAndDeletedOnesComeOnlyWhenAskedFor) {
  ASSERT_TRUE(db.saveContactList(
      {contact("plain"), contact("group", {.type = ContactType::Group}),
       contact("deleted", {.status = kStatusDeleted}), contact("odd", {.type = ContactType{6}}),
       contact("list", {.type = ContactType::MailGroup, .src = ContactSource::MailGroup})}));
  const auto visible = [&](bool groups, bool deleted) {
    ContactList contacts;
    // "odd" has a type outside the usual ones and stays hidden whatever the flags say; "none" was
    // never saved.
    for (const char* peer : {"plain", "group", "deleted", "odd", "none"}) {
      if (ContactPtr read; db.getContact(kMe, peer, read, groups, deleted))
        contacts.push_back(read);
    }
    return listOf(contacts, &TContact::quarid);
  };
  EXPECT_EQ(visible(false, false), "plain");
  EXPECT_EQ(visible(true, false), "plain group");
  EXPECT_EQ(visible(false, true), "plain deleted");

  ContactList contacts;
  EXPECT_TRUE(db.getContactsByType(kMe, ContactType::Group, contacts));
  EXPECT_FALSE(db.getContactsBySrc(kMe, ContactSource::Device, contacts, true));
  // Naming the group and the deleted contact does not bring them back: of the three addresses only
  // "plain" is found, again in spite of its case.
  db.getContactsByQuarids(kMe, {"PLAIN", "group", "deleted"}, contacts);
  // An owner that is no address is passed over, and the mail group of kMe is still found.
  db.getType5Contacts({"no address", kMe}, contacts);
  EXPECT_EQ(listOf(contacts, &TContact::quarid), "plain list");

  EXPECT_FALSE(db.deleteContactsBySrc(kMe, ContactSource::OwnList));
  EXPECT_TRUE(db.deleteContactsBySrc(kMe, ContactSource::MailGroup));
  EXPECT_TRUE(db.deleteContact(kMe, "odd"));
  // A deletion reports whether a row was removed, so the second one fails.
  EXPECT_FALSE(db.deleteContact(kMe, "odd"));
  EXPECT_EQ(chatSql("select quarid from Contact order by 1"), "deleted\ngroup\nplain");
}

TEST_F(Contacts, AListWritesWhatItCanAndReportsTheRest) {
  chatSql(refuseInserts("Contact", "new.quarid = 'refused'"));
  EXPECT_TRUE(db.saveContactList({}));
  // An empty address and a null pointer are skipped and do not count as failures.
  EXPECT_TRUE(db.saveContactList({contact(""), nullptr, contact("a")}));
  // The refused row comes first, so finding "b" below proves that the list went on after it.
  EXPECT_FALSE(db.saveContactList({contact("refused"), contact("b")}));
  EXPECT_FALSE(db.saveContactList(
      {contact("lost", {.myQuarid = "a@b/../evil"}), contact("c", {.myQuarid = "other@x"})}));
  EXPECT_EQ(chatSql("select quarid from Contact order by 1"), "a\nb");
  EXPECT_EQ(chatSql("select quarid from Contact", "other@x"), "c");
}

TEST_F(Contacts, ATransactionOfSeveralOperationsIsAllOrNothing) {
  ASSERT_TRUE(db.saveContactList({colleague("old", "A")}));
  chatSql(refuseInserts("Contact", "new.quarid = 'refused'"));
  const auto replaceDirectory = [&](const ContactList& contacts) {
    // The deletion and the new rows share one transaction. A false result from the function undoes
    // both; otherwise a refused row would leave the directory without its old contacts.
    return db.inTransaction(kMe, [&] {
      return db.deleteContactsBySrc(kMe, ContactSource::OrgDirectory) &&
             db.saveContactList(contacts);
    });
  };
  EXPECT_FALSE(replaceDirectory({colleague("new", "A"), colleague("refused", "A")}));
  EXPECT_EQ(chatSql("select quarid from Contact"), "old");
  EXPECT_TRUE(replaceDirectory({colleague("new", "A")}));
  EXPECT_EQ(chatSql("select quarid from Contact"), "new");
}

TEST_F(Contacts, ASearchTakesItsKeywordLiterally) {
  ASSERT_TRUE(
      db.saveContactList({contact("c@x", {.name = "100% Ann", .namePinyin = "ann"}),
                          contact("b@x", {.name = "安", .namePinyin = "an_n"}), contact("ann@x")}));
  // The keyword is looked for in addresses and names alike, without regard to case: ann@x matches
  // by address, c@x by name.
  EXPECT_EQ(found("ANN"), "ann@x c@x");
  EXPECT_EQ(found("安"), "b@x");
  // % and _ are wildcards of LIKE. Left as such, "%" would find all three contacts, and "n_" would
  // match "ann" as well as "an_n".
  EXPECT_EQ(found("%"), "c@x");
  EXPECT_EQ(found("n_"), "b@x");
  // An empty keyword finds nothing, where a plain substring test would find everything.
  EXPECT_EQ(found(""), "");
}

TEST_F(Contacts, TheDirectoryListsInItsOwnOrderWithTheUnplacedLast) {
  // The names starting with 0 would lead an alphabetical list, so they can only come last if the
  // department's place outweighs its name.
  ASSERT_TRUE(db.saveContactList({colleague("z", "first"), colleague("y", "first"),
                                  colleague("x", "first", 7), colleague("w", "first", 3),
                                  colleague("v", "a second"), colleague("u", "0 unplaced"),
                                  colleague("t", "0 no department"), colleague("s", "0 gone"),
                                  contact("r", {.org = "private"})}));
  // "first" appears with the orders 1 and 0, and the 1 must win. "empty" has no colleagues and
  // must not be listed.
  ASSERT_TRUE(db.saveDepartmentList(
      kMe, {shared<TDepartment>({"1", "a second", 2}), shared<TDepartment>({"2", "first", 1}),
            shared<TDepartment>({"3", "0 unplaced", 0}), shared<TDepartment>({"4", "0 gone", 1}),
            shared<TDepartment>({"5", "first", 0}), shared<TDepartment>({"6", "empty", 1})}));
  ASSERT_TRUE(db.deleteDepartments(kMe, {"4"}));

  std::vector<std::string> orgs;
  EXPECT_FALSE(db.getContactOrgs(kMe, "other url", orgs));
  EXPECT_TRUE(db.getContactOrgs(kMe, "url", orgs));
  // Departments with a place come first, by their order. "0 unplaced" still has a department row,
  // with order 0, and so precedes the two names that have none: "0 gone", whose row was deleted,
  // and "0 no department".
  EXPECT_THAT(orgs, ElementsAre("first", "a second", "0 unplaced", "0 gone", "0 no department"));
  ContactList contacts;
  EXPECT_TRUE(db.getOrgContacts(kMe, "url", "first", contacts));
  // w and x have the places 3 and 7. y and z have none and follow by name, although z was saved
  // first.
  EXPECT_EQ(listOf(contacts, &TContact::quarid), "w x y z");
}

class PhoneBook : public DbTest {
 protected:
  static PhoneContactPtr entry(const std::string& number, const std::string& address) {
    auto contact = std::make_shared<TPhoneContact>();
    contact->phoneNumber = number;
    contact->quarid = address;
    return contact;
  }
};

TEST_F(PhoneBook, ARowFollowsItsVCardAndSurvivesARestart) {
  const PhoneContactPtr saved = entry("+8613", "a@x");
  // The vCard below has no PHOTO line, so this avatar is dropped and its column is expected to be
  // empty.
  saved->avatar = "replaced";
  saved->cardContent =
      "N:" + kAwkwardText + "\nORG:o\nTITLE:t\nX-PLUMBOX-SPELL:ni\nX-MAIL-SIGNATURE:s";
  saved->pubKey = "pk";
  saved->status = 19;
  saved->srcUrl = "su";
  saved->latestCardContent = "latest";
  saved->readed = true;
  saved->ext = "{}";
  ASSERT_TRUE(db.savePhoneContactList({saved}));
  restart();
  EXPECT_EQ(directorySql("select * from PhoneContact"), "+8613|a@x|" + kAwkwardText + "|ni||t|o|" +
                                                            saved->cardContent +
                                                            "|-1|pk|0|19|2|su|latest|0|1|{}");
  PhoneContactList read;
  ASSERT_TRUE(db.getPhoneContactsByQuarid("A@X", read));
  EXPECT_TRUE(*read[0] == *saved);
  // The signature has no column of its own. It is read again from the stored vCard.
  EXPECT_EQ(read[0]->signature, "s");
}

TEST_F(PhoneBook, PairsNumbersWithAddresses) {
  EXPECT_TRUE(db.savePhoneContactList({}));
  // Saving an empty list is a success, but replacing the phone book with one is refused.
  EXPECT_FALSE(db.replacePhoneContactList({}));
  ASSERT_TRUE(db.replacePhoneContactList(
      {entry("11", "b@x"), entry("11", "a@x"), entry("12", "a@x"), entry("2", "c@x")}));
  // This call counts addresses and the unread list counts pairs: a@x is stored under the numbers
  // 11 and 12, which gives 3 here and 4 there.
  EXPECT_EQ(db.getAllPhoneContacts().size(), 3);
  PhoneContactList found;
  // "_" must find nothing, since no number contains it. "1" matches both numbers of a@x but yields
  // the address once.
  db.searchPhoneContacts("_", found);
  db.searchPhoneContacts("1", found);
  // The unknown d@x does not make the call fail; c@x is appended to the results of the searches.
  EXPECT_TRUE(db.getPhoneContactsByQuarids({"c@x", "d@x"}, found));
  EXPECT_EQ(listOf(found, &TContact::quarid), "a@x b@x c@x");

  EXPECT_EQ(db.getUnreadPhoneContacts().size(), 4);
  EXPECT_TRUE(db.markPhoneContactsRead());
  EXPECT_EQ(db.getReadPhoneContacts().size(), 4);

  // Number and address must belong to the same entry. Both exist here, but not as a pair.
  EXPECT_FALSE(db.deletePhoneContact("12", "b@x"));
  EXPECT_TRUE(db.deletePhoneContact("12", "a@x"));
  // This removes both addresses stored under 11.
  EXPECT_TRUE(db.deletePhoneContactsByNumber("11"));
  EXPECT_EQ(directorySql("select quarid from PhoneContact"), "c@x");
}

}  // namespace
}  // namespace lvrx::test
