/*
 * Tests the storage of an account's business cards. Saving hands out card ids from 1 upwards
 * within the account, and the other calls address a card by account and id. Where a card's content
 * is a vCard, its fields take precedence over those of the record, both in the row and in the
 * object that was saved.
 */
#include <gmock/gmock.h>

#include "chat/db/tablefixture.h"
#include "chat/model/tcard.h"

namespace lvrx::test {
namespace {

using testing::ElementsAre;
using Cards = DbTest;

TEST_F(Cards, ARowSurvivesARestart) {
  const CardPtr card = shared<TCard>({.quarid = kMe,
                                      .name = kAwkwardText,
                                      .namePinyin = "ni",
                                      .avatar = "a",
                                      .content = "no vCard",
                                      .editable = false,
                                      .ext = "{}",
                                      .title = "t",
                                      .org = "o",
                                      .isOrg = true});
  int id = 0;
  EXPECT_FALSE(db.getMaxCardId(kMe, id));
  ASSERT_TRUE(db.saveCardList({card}));
  // Saving does not write the new id back into the object, so the test has to ask getMaxCardId for
  // it.
  EXPECT_EQ(card->cardId, kNoCardId);
  restart();

  EXPECT_EQ(chatSql("select * from BizCard"),
            kMe + "|" + kAwkwardText + "|ni|a|1|no vCard|0|{}|t|o|0|1");
  CardPtr read;
  ASSERT_TRUE(db.getMaxCardId(kMe, id));
  ASSERT_TRUE(db.getCardById(kMe, id, read));
  EXPECT_TRUE(*read == *card);
}

TEST_F(Cards, TheVCardOverridesTheRecord) {
  const CardPtr card = shared<TCard>({.quarid = kMe, .name = "old", .org = "old"});
  card->content =
      "BEGIN:VCARD\nN:Ann\nTITLE:Boss\nEMAIL:a@x\nEMAIL:b@x\nTEL:1\nX-MAIL-SIGNATURE:Bye\nEND:"
      "VCARD\n";
  ASSERT_TRUE(db.saveCardList({card}));
  EXPECT_EQ(card->name, "Ann");
  // The vCard has no ORG line, and so the "old" organisation is emptied and not kept.
  EXPECT_EQ(chatSql("select name, title, org from BizCard"), "Ann|Boss|");

  CardList read;
  ASSERT_TRUE(db.getCards(kMe, read));
  EXPECT_THAT(read[0]->emails, ElementsAre("a@x", "b@x"));
  EXPECT_THAT(read[0]->phones, ElementsAre("1"));
  EXPECT_EQ(read[0]->signature, "Bye");
}

TEST_F(Cards, AnUnknownCardChangesNothing) {
  const CardPtr orgCard = shared<TCard>({.quarid = kMe, .isDefault = true, .isOrg = true});
  // The same object saved twice makes two cards, 1 and 2, since it never carries an id. The plain
  // card becomes 3, and of the two organisation cards the newer one is returned.
  ASSERT_TRUE(db.saveCardList({orgCard, orgCard, shared<TCard>({.quarid = kMe})}));
  CardPtr read;
  ASSERT_TRUE(db.getOrgCard(kMe, read));
  EXPECT_EQ(read->cardId, 2);

  EXPECT_TRUE(db.setDefaultCard(kMe, 3));
  // Card 4 does not exist. The call must fail before it takes the default mark from card 3.
  EXPECT_FALSE(db.setDefaultCard(kMe, 4));
  ASSERT_TRUE(db.getDefaultCard(kMe, read));
  EXPECT_EQ(read->cardId, 3);

  read->name = "new";
  // The unsaved card makes the result false, but the known card behind it in the list is still
  // updated, as the last line shows.
  EXPECT_FALSE(db.updateCardList({shared<TCard>({.quarid = kMe, .name = "unsaved"}), read}));
  EXPECT_TRUE(db.deleteCard(kMe, 1));
  EXPECT_EQ(chatSql("select cardId, name, isDefault from BizCard"), "2||0\n3|new|1");
}

}  // namespace
}  // namespace lvrx::test
