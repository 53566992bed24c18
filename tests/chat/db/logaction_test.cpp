/*
 * Checks how a log value is read from its text form, a type letter, one separator and the value,
 * and how actions are stored under a key. A text that cannot be read gives a default value rather
 * than an error.
 */
#include "chat/db/tablefixture.h"
#include "chat/db/tlogaction.h"

namespace lvrx::test {
namespace {

using enum TLogValue::Type;
using ActionLog = DbTest;

TEST(LogValue, IsReadFromItsTextForm) {
  // The separator is skipped whatever it is, so "I-5" is 5 and not -5. Digits are read up to the
  // first other sign, and 2147483648, one above the largest int, gives the default value.
  const std::pair<const char*, TLogValue> kCases[] = {
      {"I_4x", {.type = Int, .intValue = 4}},
      {"I-5", {.type = Int, .intValue = 5}},
      {"B_2", {.type = Bool, .boolValue = true}},
      {"B_yes", {.type = Bool}},
      {"L_-9007199254740993", {.type = Long, .longValue = -kLargeNumber}},
      {"D_2.5e3", {.type = Double, .doubleValue = 2500}},
      {"S__", {.type = String, .stringValue = "_"}},
      {"S_", {}},
      {"X_1", {}},
      {"I_2147483648", {}},
      {"L_99999999999999999999", {}},
      {"D_1e999", {}},
  };
  for (const auto& [text, value] : kCases)
    EXPECT_TRUE(TLogAction::parseValue(text) == value) << text;
}

TEST_F(ActionLog, KeepsOneActionForEachKey) {
  const TLogAction action(2, "k",
                          TLogAction::Values{{"b", {.type = Double, .doubleValue = 1.0 / 3}},
                                             {"a", {.type = String, .stringValue = kAwkwardText}},
                                             {"c", {}}});
  ASSERT_TRUE(db.saveAction(kMe, {1, "k", "[1]"}));
  std::vector<TLogAction> actions;
  ASSERT_TRUE(db.loadActions(kMe, actions));
  // Replaces the first action, which had the same key and another type. The vector still has two
  // entries after this because loadActions adds to what it already holds.
  ASSERT_TRUE(db.saveAction(kMe, action));
  ASSERT_TRUE(db.loadActions(kMe, actions));
  ASSERT_EQ(actions.size(), 2);
  EXPECT_TRUE(actions[0].values.empty());
  EXPECT_EQ(actions[1].values["a"].stringValue, kAwkwardText);
  // A double keeps six decimals in its text form, and an empty value is written as "V_".
  EXPECT_EQ(chatSql("select type, body ->> 'b', body ->> 'c' from LogAction"), "2|D_0.333333|V_");
  EXPECT_TRUE(db.deleteAction(kMe, action));
  EXPECT_FALSE(db.deleteAction(kMe, action));
}

}  // namespace
}  // namespace lvrx::test
