#include "chat/client/tclientmanager.h"

#include <functional>

#include "business/upload/stagedfile.h"
#include "business/upload/tfiledbmanager.h"
#include "business/upload/tfilenetmanager.h"
#include "chat/client/contactkeydirectory.h"
#include "chat/contact/tcontactmanager.h"
#include "chat/db/tdbimpl.h"
#include "chat/group/tgroupmanager.h"
#include "chat/message/tchatmanager.h"
#include "chat/model/tcardparser.h"
#include "chat/search/tftsmanager.h"
#include "chat/topic/topicmanager.h"
#include "common/files.h"
#include "common/settings.h"
#include "platform/codepage.h"
#include "tlog/log.h"

namespace lvrx {
namespace {

// Beside the accounts: notes of the files being staged, for the next start to clear up after a
// process that was killed.
constexpr char kStagedNotesFolder[] = "staged";

}  // namespace

IClient& IClient::getInstance() {
  static auto* const instance = new TClientManagerImpl;
  return *instance;
}

TClientManagerImpl::TClientManagerImpl()
    : router_(waiters_, cursors_, messageQueue_,
              std::bind_front(&TClientManagerImpl::dispatchEvent, this)),
      linkCallback_(std::make_shared<LvrxCallbackImpl>(*this, cursors_, router_)),
      dnsManager_(config_, LVRXDBImpl::getInstance(),
                  [this](const std::string& address) {
                    QuaridPtr detail;
                    return contactManager_->getQuridDetailFromServer(address, detail).isSuccess();
                  }),
      pollingDomains_(pollingStore()),
      chatManager_(std::make_unique<TChatManagerImpl>(*this)),
      groupManager_(std::make_unique<TGroupManagerImpl>(*this)),
      contactManager_(std::make_unique<TContactManagerImpl>(*this)),
      topicManager_(std::make_unique<TopicManagerImpl>(*this)) {
  contactManager_->setCardHandler(std::make_shared<TCardParserImpl>());
  setKeyDirectory(std::make_shared<ContactKeyDirectory>(*this));
}

TClientManagerImpl::~TClientManagerImpl() = default;

bool TClientManagerImpl::init(const std::string& dataFolder, const std::string& downloadFolder,
                              const std::string& logFolder) {
  for (const auto& folder : {logFolder, downloadFolder, dataFolder}) createDirectories(folder);
  tlog::setLogPath(utf8ToLocal(logFolder));
  // Once there is a log, which tells what a damaged folder of notes was.
  if (!dataFolder.empty()) StagedFile::keepNotesIn(joinPath(dataFolder, kStagedNotesFolder));
  LOG_INFO << "TClientManagerImpl::init lvrxPath:" << dataFolder
           << " DownLoadPath:" << downloadFolder << " logPath:" << logFolder;
  config_.setLogPath(utf8ToLocal(logFolder));
  config_.setLvrxPath(dataFolder);
  config_.setDownloadPath(utf8ToLocal(downloadFolder));

  const auto deviceType = [this] { return config_.getLoginInfo().device.deviceType; };
  if (!LVRXDBImpl::getInstance().init(dataFolder, deviceType)) {
    LOG_ERROR << "failed to open the account directory in " << dataFolder;
    return false;
  }
  getFtsManager().setDataPath(dataFolder);
  TFileDBManagerImpl::getInstance().init(dataFolder);
  TFileNetManager::getInstance().setEnvironment({
      .downloadPath = [this] { return config_.getDownloadPath(); },
      .encryptMethod = [this] { return config_.getEncryptMethod(); },
      .serviceUrl = std::bind_front(&TClientManagerImpl::getQuaridServiceUrl, this),
  });

  TLinkManager& link = TLinkManager::getInstance();
  link.setDeviceInfo(config_.getLoginInfo().device);
  link.setCallback(linkCallback_);
  return true;
}

IFtsManager& TClientManagerImpl::getFtsManager() { return TFtsManagerImpl::getInstance(); }

sqlite3* TClientManagerImpl::getDbHandle(const std::string& quarid) {
  return LVRXDBImpl::getInstance().getDbHandle(quarid);
}

std::string TClientManagerImpl::getLastLogLines(int count) {
  return tlog::getLogger()->getLastThousandLine(count);
}

void TClientManagerImpl::postMessageTask(std::function<void()> task) {
  messageQueue_.addTask(std::move(task));
}

void TClientManagerImpl::postMessageTaskAfter(std::chrono::milliseconds delay,
                                              std::function<void()> task) {
  delayedTasks_.schedule([this, task = std::move(task)] { postMessageTask(task); }, delay.count(),
                         /*name=*/{});
}

void TClientManagerImpl::postTask(std::function<void()> task) {
  taskQueue_.addTask(std::move(task));
}

void TClientManagerImpl::postCallbackTask(std::function<void()> task) {
  callbackQueue_.addTask(std::move(task));
}

void TClientManagerImpl::loadDns() { dnsManager_.load(config_.getDnsUrl()); }

std::string TClientManagerImpl::getServiceUrl(const std::string& serviceKey) {
  return dnsManager_.get(serviceKey);
}

std::string TClientManagerImpl::getQuaridServiceUrl(const std::string& address,
                                                    const std::string& serviceKey, bool localOnly) {
  return dnsManager_.getQuaridServiceUrl(address, serviceKey, localOnly);
}

std::string TClientManagerImpl::getCachedQuaridServiceUrl(const std::string& address,
                                                          const std::string& serviceKey) {
  return dnsManager_.getCachedQuaridServiceUrl(address, serviceKey);
}

std::string TClientManagerImpl::getGatewayAddress(const std::string& quarid, bool localOnly) {
  return dnsManager_.getQuaridServiceUrl(quarid, settings::kGatewayService.value(), localOnly);
}

std::string TClientManagerImpl::getDomainOfQuarid(const std::string& quarid) {
  return dnsManager_.getDomainOfQuarid(quarid);
}

}  // namespace lvrx
