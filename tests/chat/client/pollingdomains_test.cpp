#include "chat/client/pollingdomains.h"

#include <gmock/gmock.h>

#include "common/json.h"

namespace lvrx {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class PollingDomainsTest : public ::testing::Test {
 protected:
  std::string stored(const std::string& account) {
    return writeCompactJson(parseJsonOrNull(settings[account]));
  }

  std::map<std::string, std::string> settings;
  PollingDomains polling{{.load = [this](const std::string& account) { return settings[account]; },
                          .save =
                              [this](const std::string& account, const std::string& text) {
                                settings[account] = text;
                                return TError();
                              }}};
};

TEST_F(PollingDomainsTest, AChangeKeepsWhatWasStoredAndStaysWithinItsAccount) {
  settings["a@x"] = R"({"g1": ["a@x:d.old@y"]})";
  polling.updatePollingGroups("a@x", true, {{"g2", {"a@x:d.new@z"}}});
  polling.updatePollingGroups("b@x", true, {{"g2", {"b@x:d.new@z"}}});
  EXPECT_EQ(stored("a@x"), R"({"g1":["a@x:d.old@y"],"g2":["a@x:d.new@z"]})");
  EXPECT_EQ(stored("b@x"), R"({"g2":["b@x:d.new@z"]})");

  polling.updatePollingGroups("b@x", false, {{"g2", {"b@x:d.new@z"}}, {"g3", {"b@x:none"}}});
  EXPECT_EQ(stored("b@x"), "{}");
}

TEST_F(PollingDomainsTest, AReloadAnswersTheGatewaysOfTheAccountsOwnSessions) {
  settings["a@x"] = R"({"g1": ["aa@x:d.1@y", "b@x:d.a@x"], "g2": ["a@x:d.2@z"], "g3": 5})";
  EXPECT_THAT(polling.reloadPollingDomains("a@x"), ElementsAre("g2"));
  for (const char* malformed : {"", "[]", R"({"g2": ["a@x:d.2@z", {}]})"}) {
    settings["a@x"] = malformed;
    EXPECT_THAT(polling.reloadPollingDomains("a@x"), IsEmpty()) << malformed;
  }
}

}  // namespace
}  // namespace lvrx
