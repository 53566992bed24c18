#include "chat/db/tdbimpl.h"

#include "tlog/log.h"

namespace lvrx {

LVRXDBImpl& LVRXDBImpl::getInstance() {
  // Never destroyed: other threads may still use it while the process exits.
  static auto* const instance = new LVRXDBImpl;
  return *instance;
}

void LVRXDBImpl::destroyInstance() { getInstance().init({}); }

bool LVRXDBImpl::init(const std::string& dataDir, std::function<std::string()> deviceType) {
  userDb.clearDb();
  userDb.setDir(dataDir, {.deviceType = std::move(deviceType),
                          .onCorrupt = [this](const std::string& name) { onChatDbCorrupt(name); }});
  directoryDb().initDb(dataDir);
  return directoryDb().getHandle() != nullptr;
}

void LVRXDBImpl::onChatDbCorrupt(const std::string& myQuarid) {
  LOG_INFO << "sqlite corrupt:" << myQuarid;
  directoryDb().execSql(
      {"update UserQuarid set contactVersion = 0, orgVersion = 0, deptVersion = 0,"
       " disturbVersion = 0, mailGroupVer = 0, lastSeqId = 0, lastReplyEventSeqId = 0,"
       " lastTopicEventSeqId = 0, lastInitialTime = 0, ext = '' where quarid = ?",
       myQuarid});
}

}  // namespace lvrx
