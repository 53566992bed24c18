#include "chat/codec/cardtext.h"

#include <gmock/gmock.h>

#include "chat/model/tcard.h"

namespace lvrx {
namespace {

TEST(CardText, ACardSurvivesItsText) {
  const auto card = std::make_shared<TCard>(TCard{.name = "张三",
                                                  .avatar = "http://a/b",
                                                  .title = "Chief",
                                                  .org = "Firm",
                                                  .signature = "Bye",
                                                  .birth = "2000-01-02",
                                                  .address = {"Street"},
                                                  .remark = "Note",
                                                  .emails = {"a@x", "b@x"},
                                                  .phones = {"1"}});
  ASSERT_EQ(cardToVCardText(card, card->content).code, kOk);
  card->namePinyin = "zhang san";
  card->isOrg = true;

  CardPtr read;
  ASSERT_EQ(parseCardFromVCard(card->content, read).code, kOk);
  EXPECT_EQ(*read, *card);
  EXPECT_EQ(read->signature, "Bye");

  EXPECT_EQ(parseCardFromVCard("one line", read).code, kErrBadVCard);
  EXPECT_EQ(*read, TCard());
}

}  // namespace
}  // namespace lvrx
