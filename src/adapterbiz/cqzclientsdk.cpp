#include "adapterbiz/cqzclientsdk.h"

#include "adapterbiz/engine.h"
#include "adapterbiz/handlers.h"
#include "adapterbiz/listener/listeners.h"
#include "adapterbiz/sdkconfig.h"
#include "adapterbiz/vkmbridge.h"
#include "chat/db/tdbimpl.h"
#include "http/replylimits.h"
#include "platform/codepage.h"
#include "platform/crashdump.h"
#include "tlog/log.h"
#include "vkm/vkmsdk.h"

namespace lvrx {
namespace {

void fillClientSettings(const SdkConfig& config) {
  ClientConfig& settings = client().getClientConfig();
  settings.setEncryptMethod(vkm::kKeyTypeP521);
  settings.setLoginInfo(config.loginInfo);
  settings.setDnsUrl(config.dnsUrl);
  settings.setLvrxDnsUrl(config.lvrxDnsUrl);
}

// A folder that the library refuses shows as a store that does not open.
bool openHostStore(const SdkConfig& config) {
  setLoginKey(config.loginKey);
  // First, so that settling an interrupted reset of the login key can tell a whole store.
  vkm::vkmSetPasswordCallback(vkmPasswordCallback);
  vkm::vkmSetFolder(utf8ToLocal(config.sdkDir));
  return vkm::initSpareVKMSDK(kHostStoreName, vkm::kKeyTypeP521) != nullptr;
}

// Commands name own accounts, which have a key store here: registering and logging in make it. No
// command makes a database for any other address.
void admitOnlyOwnAccounts() {
  LVRXDBImpl::getInstance().userDb.setAccountCheck(
      [](const std::string& address) { return vkm::findVKMSDK(address) != nullptr; });
}

// The value of an answer's "code". In styled text only the root's members follow a single tab,
// which spares parsing a long answer just to log it.
std::string_view codeOf(std::string_view answer) {
  constexpr std::string_view kMember = "\n\t\"code\" : ";
  const size_t start = answer.find(kMember);
  if (start == std::string_view::npos) return {};
  answer.remove_prefix(start + kMember.size());
  return answer.substr(0, answer.find_first_not_of("-0123456789"));
}

}  // namespace

int CQZClientSDK::InitSDK(const std::string& configuration) {
  const std::optional<SdkConfig> config = parseSdkConfig(configuration);
  if (!config) return kErrFailed;

  installCrashHandler(config->logDir);
  fillClientSettings(*config);
  setOnline(true);
  if (!openHostStore(*config)) return lastKeyStoreError();
  admitOnlyOwnAccounts();
  if (!client().init(config->sdkDir, config->tempDownloadDir, config->logDir)) return kErrFailed;
  client().loadDns();

  SetCommandParse(std::make_unique<CActionCommandParse>(makeCommandHandlers()));
  LOG_INFO << "InitSDK ok.";
  return kOk;
}

void CQZClientSDK::Login(const std::string& quarid) {
  quarid_ = quarid;
  client().login(quarid, true);
}

void CQZClientSDK::Logout() { client().logout(quarid_, false); }

void CQZClientSDK::SetListener(IEventSink& sink) {
  registerListeners(EventPoster(sink));
  if (parser_) parser_->SetCallback(&sink);
}

void CQZClientSDK::SetCommandParse(std::unique_ptr<IActionCommandParse> parser) {
  parser_ = std::move(parser);
}

// Parameters and answers carry keys and message text, so only the name and the code are logged.
// However many requests to the HTTP services a command makes, together they end in a bounded time.
std::string CQZClientSDK::ExecuteCommand(const std::string& envelope) {
  if (!parser_) return {};
  const std::optional<ActionCommand> command = parser_->Parse(envelope);
  if (!command) return kParseJsonFailed;

  const uint64_t number = commandCount_++;
  LOG_INFO << "Execute command " << number << ", jsParam: " << commandName(command->command);
  const krel::RequestDeadline deadline(krel::RequestDeadline::commandBudget());
  std::string answer = parser_->Execute(*command);
  LOG_INFO << "Execute command " << number << ", result: " << codeOf(answer);
  return answer;
}

void CQZClientSDK::onNetChanged(bool connected) { setOnline(connected); }

}  // namespace lvrx
