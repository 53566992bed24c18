/*
 * Saves domains, address records and router documents through db, then reads the raw rows with
 * directorySql or calls the getters to see what a later save left of an earlier one. Most steps
 * build on rows written just before them in the same test, so their order matters. Expected rows
 * are compared as text, with NULL kept apart from an empty value.
 */
#include "chat/db/tablefixture.h"
#include "chat/model/quarid.h"

namespace lvrx::test {
namespace {

using Domains = DbTest;

TEST_F(Domains, AListOfStatesKeepsTheStoredLinks) {
  using enum ActivationMode;
  const DomainPtr full = shared<TDomain>({"One.test", "src", "card", "web", "friend", Public, 2});
  EXPECT_FALSE(db.saveDomainList({}));
  ASSERT_TRUE(db.saveDomainList({full}));
  DomainPtr read;
  ASSERT_TRUE(db.getDomain("one.TEST", read));
  EXPECT_TRUE(*read == *full);

  // These states name just a domain, a mode and a status. The row of one.test must therefore keep
  // its src, friend, web and card, while the new two.test shows NULL there.
  ASSERT_TRUE(db.saveDomainStates(
      {shared<TDomain>({.domain = "one.test", .activationMode = Organisation, .status = 1}),
       shared<TDomain>({.domain = "two.test", .activationMode = Organisation, .status = 1})}));
  EXPECT_TRUE(db.resetDomainStatus());
  EXPECT_EQ(directorySql("select * from Domain"),
            "One.test|src|friend|1|1|web|card\ntwo.test|NULL|NULL|1|0|NULL|NULL");
  DomainList domains;
  // The states moved one.test from Public to Organisation, and a search that finds nothing answers
  // false.
  EXPECT_FALSE(db.getDomainsByActivationMode(Public, domains));
  EXPECT_TRUE(db.getDomainsByActivationMode(Organisation, domains));

  EXPECT_TRUE(db.setVersion(3) && db.setVersion(2));
  EXPECT_EQ(directorySql("select * from Version"), "2");
}

TEST_F(Domains, AnAddressIsFoundDespiteCaseAndBlanks) {
  EXPECT_FALSE(db.saveLvrxDns("a@x", shared<Quarid>({.pubKey = "no domain"})));
  ASSERT_TRUE(db.saveLvrxDns(
      "a@x", shared<Quarid>({.pubKey = "pk", .domain = "host", .type = ContactType::Group})));
  EXPECT_EQ(directorySql("select * from LVRXDNS"), "a@x|host|pk|2");
  QuaridPtr read;
  // The search ignores case and the blanks around the address, but the record carries the address
  // as it was asked for, blanks included.
  ASSERT_TRUE(db.getLvrxDns(" A@x ", read));
  EXPECT_EQ(read->quarid + read->domain + read->pubKey, " A@x hostpk");
  EXPECT_EQ(read->type, ContactType::Group);
}

TEST_F(Domains, ARouterDocumentIsStoredWholeOrNotAtAll) {
  // The trigger refuses the second entry of version 3, after "a3" was accepted. Reading version 2
  // and "a2" afterwards proves the rollback; "b1" is still there because version 2 did not name b.
  directorySql(refuseInserts("SMARTDNS", "new.url = 'refused'"));
  EXPECT_TRUE(db.saveSmartDns("host", 1, {{"a", "a1"}, {"b", "b1"}}));
  EXPECT_TRUE(db.saveSmartDns("host", 2, {{"a", "a2"}}));
  EXPECT_FALSE(db.saveSmartDns("host", 3, {{"a", "a3"}, {"b", "refused"}}));

  int version = 0;
  std::string a, b;
  EXPECT_FALSE(db.getDnsVersion("HOST", version));
  ASSERT_TRUE(db.getDnsVersion("host", version));
  ASSERT_TRUE(db.getSmartDnsUrl("host", "a", a) && db.getSmartDnsUrl("host", "b", b));
  EXPECT_EQ(version, 2);
  EXPECT_EQ(a + b, "a2b1");
}

}  // namespace
}  // namespace lvrx::test
