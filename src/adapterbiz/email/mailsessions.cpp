#include "adapterbiz/email/mailsessions.h"

#include <map>

#include "adapterbiz/email/email.h"
#include "adapterbiz/json/resultjson.h"

namespace lvrx {
namespace {

constexpr int kMissing = -1;

// By root folder, spelled as given. Never destroyed: a download may run while the process exits.
std::map<std::string, Email>& mailSessions() {
  static auto& sessions = *new std::map<std::string, Email>;
  return sessions;
}

Email& findOrCreateSession(const Request& request) {
  const std::string root = request.getStringParam("path");
  return mailSessions().try_emplace(root, root).first->second;
}

Json::Value done(const char* method, JsonMembers members = {}) {
  Json::Value answer = jsonObject({{"method", method}, {"code", kOk}, {"param", 0}});
  setJsonMembers(answer, members);
  return answer;
}

Answer stopMailSession(const Request& request) {
  const auto found = mailSessions().find(request.getStringParam("path"));
  if (found == mailSessions().end())
    return jsonObject({{"method", "onStop"}, {"code", kErrFailed}});
  return done("onStop", {{"param", found->second.stop()}});
}

Answer showMailSession(const Request& request) {
  const Email& email = findOrCreateSession(request);
  const std::string folder = request.getStringParam("folder");
  const int page = request.getIntParam("page", kMissing);
  const int count = request.getIntParam("count", kMissing);
  return done("onShow", {{"result", folder.empty() ? email.getFolders()
                                                   : email.getMails(folder, page, count)}});
}

Answer replaceMailExt(const Request& request) {
  findOrCreateSession(request).updateMailExt(request.getStringParam("file"),
                                             request.getStringParam("ext"));
  return done("onUpdate", {{"result", ""}});
}

Answer syncMailSession(const Request& request) {
  MailAccount account{.server = request.getStringParam("server"),
                      .port = request.getIntParam("port", kMissing),
                      .user = request.getStringParam("user"),
                      .password = request.getStringParam("pwd")};
  findOrCreateSession(request).init(std::move(account), request.getStringParam("type"),
                                    request.events());
  return done("onSync");
}

}  // namespace

Answer syncOuterEmail(const Request& request) {
  if (request.isBool("stop")) return stopMailSession(request);
  if (request.isBool("show")) return showMailSession(request);
  if (request.isBool("update")) return replaceMailExt(request);
  return syncMailSession(request);
}

}  // namespace lvrx
