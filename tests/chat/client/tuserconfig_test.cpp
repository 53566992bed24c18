#include "chat/api/ituserconfig.h"
#include "chat/model/tconfig.h"
#include "support/liveclient.h"

namespace lvrx {
namespace {

using ::testing::UnorderedElementsAre;

class UserConfigTest : public test::LiveClientTest {
 protected:
  std::vector<std::string> download(const char* module, int expectedCode = kOk) {
    ConfigList entries;
    EXPECT_EQ(config.queryNetModule(module, entries).code, expectedCode);
    std::vector<std::string> keys;
    for (const ConfigPtr& entry : entries) keys.push_back(entry->iKey);
    return keys;
  }

  ITUserConfig& config = client.getUserConfig();
};

TEST_F(UserConfigTest, HelperRelationsAreReplacedAsAWhole) {
  client.getClientConfig().setLoginInfo({.device = {.appVersion = "1&x=2"}});
  service.call("configlists.helpers", R"({"relations": [{"n": "a"}, {"n": "b"}]})");
  EXPECT_THAT(download(kModuleHelperRelation), UnorderedElementsAre("0", "1"));
  service.call("configlists.helpers", R"({"relations": [{"n": "c"}]})");
  EXPECT_THAT(download(kModuleHelperRelation), UnorderedElementsAre("0"));
  EXPECT_EQ(httpRequests("/mainHelper/*")[1]["url"],
            "/mainHelper/apps/?version=1&appVersion=1%26x%3D2");

  answerHttp("/mainHelper/*", R"({"code": 200})");
  download(kModuleHelperRelation, kErrJson);
  std::string value;
  EXPECT_TRUE(config.getConfigValue("0", value, kModuleHelperRelation));
  EXPECT_EQ(test::json(value)["n"], "c");
}

TEST_F(UserConfigTest, TrustedDomainsFollowTheChanges) {
  const char* module = kModuleTrustedCommunication;
  service.call("configlists.trusted", R"({"changes": [
      {"trustedCommunicationId": "t1", "domain": "d1"},
      {"trustedCommunicationId": "t2", "domain": "d2"}]})");
  download(module);
  EXPECT_TRUE(config.isTrustedDomain(module, "d1"));
  EXPECT_FALSE(config.isTrustedDomain(kModuleHelperRelation, "d1"));

  answerHttp("/frontend/*", R"({"code": 200, "data": {"version": 9, "data": [
      {"trustedCommunicationId": "t2", "isDelete": 1}, {"isDelete": "yes"}]}})");
  download(module, kErrFailed);

  service.call("configlists.trusted",
               R"({"changes": [{"trustedCommunicationId": "t1", "isDelete": 1}]})");
  EXPECT_THAT(download(module), UnorderedElementsAre("t2"));
  EXPECT_FALSE(config.isTrustedDomain(module, "d1"));
  EXPECT_TRUE(config.isTrustedDomain(module, "d2"));
}

}  // namespace
}  // namespace lvrx
