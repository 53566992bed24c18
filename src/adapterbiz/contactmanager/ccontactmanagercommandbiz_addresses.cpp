#include "adapterbiz/contactmanager/ccontactmanagercommandbiz.h"
#include "adapterbiz/engine.h"
#include "adapterbiz/json/contactjson.h"
#include "adapterbiz/json/listjson.h"
#include "adapterbiz/json/resultjson.h"
#include "chat/api/icontactmanager.h"
#include "chat/model/quarid.h"
#include "common/text.h"

namespace lvrx {
namespace {

Answer getMyQuridList(const Request&) {
  return listOrNull("quaridList", contactManager().getMyQuridList(), quaridToJsonValue);
}

Answer detailAnswer(const QuaridPtr& detail, const TError& result) {
  return detail ? quaridDetailToJson(*detail, result) : errorToJson(result);
}

Answer getQuridDetail(const Request& request) {
  QuaridPtr detail;
  const TError result = contactManager().getQuridDetail(request.quarid(), detail);
  return detailAnswer(detail, result);
}

// An address that the service does not know is shown as a mail group, which needs no key.
Answer getQuridDetailFromServer(const Request& request) {
  QuaridPtr detail;
  const TError result = contactManager().getQuridDetailFromServer(request.quarid(), detail);
  if (!detail && result.code == kErrNoPublicKey) {
    detail = std::make_shared<Quarid>(
        Quarid{.quarid = request.quarid(), .type = ContactType::MailGroup});
  }
  return detailAnswer(detail, result);
}

Answer isActivatedQurid(const Request& request) {
  return jsonObject({{"result", contactManager().isActivatedQurid(request.quarid())}});
}

Answer checkActivationStatus(const Request& request) {
  int status = -1;
  const TError result = contactManager().checkActivationStatus(request.quarid(), status);
  return errorToJsonValue(result, {{"status", status}});
}

// "quarid" is an own address, or the session id of an own address and the one in question.
Answer getQuaridSpace(const Request& request) {
  const std::string quarid = request.quarid();
  const std::string pair = contains(quarid, ":") ? quarid : quarid + ":" + quarid;
  const int type = request.getIntParam("type");
  std::string space;
  const TError result = contactManager().getQuaridSpace(pair, type, space);
  return errorToJsonValue(result, {{"quarid", quarid}, {"type", type}, {"space", space}});
}

Answer getDomainList(const Request&) {
  DomainList domains;
  contactManager().getDomainListFromServer(domains);
  return listOrNull("domainList", domains, domainToJsonValue);
}

Answer getLocalDomainList(const Request&) {
  DomainList domains;
  contactManager().getLocalPublicDomainList(domains);
  return listOrNull("domainList", domains, domainToJsonValue);
}

Answer getOrgDomainListFromServer(const Request& request) {
  DomainList domains;
  const TError result = contactManager().getOrgDomainListFromServer(request.quarid(), domains);
  return domainListToJson(result, domains);
}

Answer getLocalOrgDomainList(const Request&) {
  DomainList domains;
  contactManager().getLocalOrgDomainList(domains);
  return domainListToJson({}, domains);
}

Answer isFriendlyDomain(const Request& request) {
  const std::string other = request.getStringParam("frindQuarid");
  return jsonObject({{"result", contactManager().isFriendlyDomain(request.quarid(), other)}});
}

}  // namespace

CommandTable CContactManagerCommandBiz::addressCommands() {
  return {
      {Command::getMyQuridList, getMyQuridList, ParamCheck::None},
      {Command::getQuridDetail, getQuridDetail},
      {Command::getQuridDetailFromServer, getQuridDetailFromServer},
      {Command::isActivatedQurid, isActivatedQurid},
      {Command::checkActivationStatus, checkActivationStatus},
      {Command::getQuaridSpace, getQuaridSpace},
      {Command::getDomainList, getDomainList, ParamCheck::None},
      {Command::getPublicDomainListFromServer, getDomainList, ParamCheck::None},
      {Command::getLocalDomainList, getLocalDomainList, ParamCheck::None},
      {Command::getLocalPublicDomainList, getLocalDomainList, ParamCheck::None},
      {Command::getOrgDomainListFromServer, getOrgDomainListFromServer},
      {Command::getLocalOrgDomainList, getLocalOrgDomainList},
      {Command::isFriendlyDomain, isFriendlyDomain},
  };
}

}  // namespace lvrx
