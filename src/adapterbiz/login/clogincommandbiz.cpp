#include "adapterbiz/login/clogincommandbiz.h"

#include <cstdlib>

#include "adapterbiz/engine.h"
#include "adapterbiz/json/resultjson.h"
#include "adapterbiz/resetmarker.h"
#include "adapterbiz/sdkconfig.h"
#include "adapterbiz/transfertasks.h"
#include "adapterbiz/vkmbridge.h"
#include "chat/api/icontactmanager.h"
#include "chat/model/quarid.h"
#include "connect/packetsecurity.h"
#include "platform/codepage.h"
#include "tlog/log.h"

namespace lvrx {
namespace {

constexpr int kLastLoginType = 3;
constexpr int kExitCodeOnRequest = 4;

TError keyStoreError() { return ownKeyStoreFailure(""); }

Answer keyStoreValue(const char* name, const std::string& value) {
  if (value.empty()) return keyStoreError();
  return jsonObject({{"code", kOk}, {name, value}});
}

Answer initDB(const Request& request) { return client().initDB(request.account()); }

Answer login(const Request& request) {
  const std::string quarid = request.requireString("quarid");
  client().initDB(quarid);
  return client().login(quarid, true);
}

Answer logout(const Request& request) {
  cancelTransferTasksOf(request.account());
  return client().logout(request.account(), request.getBoolParam("force"));
}

// The outcome of each step arrives as an event.
Answer syncQuaridInfo(const Request& request) {
  cancelTransferTasksOf(request.account());
  const int loginType = request.getIntParam("loginType", kLoginTypeDefault);
  if (loginType < kLoginTypeDefault || loginType > kLastLoginType) {
    return TError(kErrBadParameter, "login type is invalid");
  }
  client().syncQuaridInfo(request.account(), loginType, nullptr);
  return TError();
}

Answer registerQuarid(const Request& request) { return client().registerQuarid(request.account()); }

Answer activateQuarid(const Request& request) {
  return client().activateQuarid(request.account(), request.getStringParam("activationCode"));
}

Answer systemReset(const Request& request) {
  return writeResetMarker(utf8ToLocal(request.getStringParam("path")));
}

Answer setForegroundType(const Request& request) {
  const bool foreground = request.getFlagParam("isForeground");
  client().setForeground(foreground);
  return jsonObject({{"code", kOk}, {"data", foreground}});
}

// Skips the exit handlers: the host's threads are still running on what those would destroy.
Answer exitProcess(const Request&) {
  tlog::getLogger()->stop();
  std::_Exit(kExitCodeOnRequest);
}

Answer resetLoginKey(const Request& request) {
  std::vector<std::string> accounts;
  for (const QuaridPtr& own : contactManager().getMyQuridList()) accounts.push_back(own->quarid);
  const bool changed =
      resetStoreKeys(accounts, request.getStringParam("oldKey"), request.getStringParam("newKey"));
  return changed ? TError() : keyStoreError();
}

Answer vkmCommonUid(const Request&) { return keyStoreValue("vkmCommonUid", getVkmCommonUid()); }

Answer vkmCommonKey(const Request&) { return keyStoreValue("vkmCommonKey", getVkmCommonKey()); }

Answer setLvrxEncryptMethod(const Request& request) {
  client().getClientConfig().setLvrxEncryptMethod(request.getIntParam("encryptMethod"));
  return TError();
}

Answer setLoginInfo(const Request& request) {
  client().getClientConfig().setLoginInfo(readLoginInfo(request));
  return TError();
}

}  // namespace

CLoginCommandBiz::CLoginCommandBiz() {
  addCommands({
      {Command::initDB, initDB},
      {Command::login, login},
      {Command::logout, logout},
      {Command::syncQuaridInfo, syncQuaridInfo},
      {Command::registerQuarid, registerQuarid},
      {Command::activateQuarid, activateQuarid},
      {Command::deacctiveQuarid, answerSuccess},
      {Command::systemReset, systemReset},
      {Command::setForegroundType, setForegroundType},
      {Command::exitProcess, exitProcess},
      {Command::resetLoginKey, resetLoginKey},
      {Command::getVkmCommonUid, vkmCommonUid},
      {Command::getVkmCommonKey, vkmCommonKey},
      {Command::setLvrxEncryptMethod, setLvrxEncryptMethod},
      {Command::setLoginInfo, setLoginInfo},
  });
}

}  // namespace lvrx
