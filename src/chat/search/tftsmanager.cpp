#include "chat/search/tftsmanager.h"

#include "chat/db/tdbimpl.h"
#include "chat/ftsdb/tftshandle.h"
#include "common/files.h"
#include "common/ids.h"
#include "common/text.h"

namespace lvrx {

TFtsManagerImpl& TFtsManagerImpl::getInstance() {
  static auto* const instance = new TFtsManagerImpl(LVRXDBImpl::getInstance().userDb);
  return *instance;
}

TFtsManagerImpl::TFtsManagerImpl(TUserDb& databases) : databases_(databases) {
  databases_.setOpenListener(std::bind_front(&TFtsManagerImpl::resumeIndex, this));
}

TFtsManagerImpl::~TFtsManagerImpl() {
  databases_.setOpenListener({});
  for (const auto& [chat, handle] : handles_) chat->setCloseListener({});
}

TFtsHandle* TFtsManagerImpl::getHandle(const std::string& quarid) {
  TChatDb* chat = databases_.getDb(quarid);
  const std::scoped_lock lock(mutex_);
  return chat && !dataPath_.empty() ? handleOf(accountAddress(quarid), *chat) : nullptr;
}

void TFtsManagerImpl::resumeIndex(const std::string& address, TChatDb& chat) {
  const std::scoped_lock lock(mutex_);
  if (!dataPath_.empty() && fileExists(TFtsHandle::filePath(address, dataPath_))) {
    handleOf(address, chat);
  }
}

TFtsHandle* TFtsManagerImpl::handleOf(const std::string& address, TChatDb& chat) {
  std::unique_ptr<TFtsHandle>& handle = handles_[&chat];
  if (!handle) {
    handle = std::make_unique<TFtsHandle>(address, dataPath_, chat);
    chat.setCloseListener([this, &chat] { dropHandle(&chat); });
  }
  return handle.get();
}

void TFtsManagerImpl::dropHandle(TChatDb* chat) {
  const std::scoped_lock lock(mutex_);
  handles_.erase(chat);
}

bool TFtsManagerImpl::setDataPath(const std::string& folder) {
  if (folder.empty()) return false;
  const std::scoped_lock lock(mutex_);
  dataPath_ = folder;
  return true;
}

bool TFtsManagerImpl::activateUser(const std::string& quarid) {
  return getHandle(quarid) != nullptr;
}

bool TFtsManagerImpl::deactivateUser(const std::string& /*quarid*/) { return true; }

bool TFtsManagerImpl::addRelations(const std::string& quarid,
                                   const std::vector<TFtsRelationRow>& rows) {
  TFtsHandle* handle = getHandle(quarid);
  return handle && handle->addRelatin(rows);
}

bool TFtsManagerImpl::deleteRelations(const std::string& quarid,
                                      const std::vector<TFtsTableRelation>& relations) {
  TFtsHandle* handle = getHandle(quarid);
  return handle && handle->deleteRelation(relations);
}

bool TFtsManagerImpl::deleteRelationsByType(const std::string& quarid, int32_t mask) {
  TFtsHandle* handle = getHandle(quarid);
  return handle && handle->deleteRelationsByType(mask);
}

}  // namespace lvrx
