/*
 * Checks that vCard text is turned into the display fields of a card, and into the names of a
 * whole list of contacts.
 */
#include "chat/model/tcardparser.h"

#include <gtest/gtest.h>

#include "chat/model/tcontact.h"

namespace lvrx {
namespace {

// The fields start as "old", so a test can tell a cleared field from an untouched one.
CardPtr parsed(const char* content) {
  auto card = std::make_shared<TCard>(
      TCard{.name = "old", .namePinyin = "old", .avatar = "old", .content = content});
  TCardParserImpl().handleCard(card);
  return card;
}

TEST(CardParser, TakesTheDisplayFieldsFromTheVCard) {
  const CardPtr full = parsed("N:张三\nPHOTO:p\nORG:o\nTITLE:t\nX-MAIL-SIGNATURE:s\n");
  EXPECT_EQ(full->name, "张三");
  EXPECT_EQ(full->namePinyin, "zhang san");
  // The four values p, o, t and s join to "pots", which checks four fields at once.
  EXPECT_EQ(full->avatar + full->org + full->title + full->signature, "pots");

  // A valid card without a name clears name and avatar but leaves the pinyin; text that is no card
  // changes nothing.
  const CardPtr nameless = parsed("BEGIN:VCARD\nEND:VCARD\n");
  EXPECT_EQ(nameless->name + nameless->avatar, "");
  EXPECT_EQ(nameless->namePinyin, "old");

  EXPECT_EQ(parsed("N:not a card")->name, "old");
}

TEST(CardParser, FillsEveryContactHoweverTheListIsSplit) {
  for (const size_t count : {0, 1500, 1501, 2501, 4503}) {
    // Entry 0 is null and must be skipped. For a count of 0 the resize below removes it, leaving
    // an empty list.
    ContactList contacts{nullptr};
    for (size_t i = 1; i < count; ++i) {
      contacts.push_back(std::make_shared<TContact>());
      contacts.back()->cardContent = "BEGIN:VCARD\nN:" + std::to_string(i);
    }
    contacts.resize(count);
    TCardParserImpl().handleContactList(contacts);
    for (size_t i = 1; i < count; ++i) ASSERT_EQ(contacts[i]->name, std::to_string(i)) << count;
  }
}

}  // namespace
}  // namespace lvrx
