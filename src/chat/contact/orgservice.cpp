#include "chat/contact/orgservice.h"

#include "chat/codec/gatewayrequest.h"
#include "chat/codec/requestbody.h"
#include "chat/codec/requestheader.h"
#include "chat/codec/strictreader.h"
#include "chat/contact/contactreply.h"
#include "chat/contact/contactstore.h"
#include "common/ids.h"
#include "connect/packetsecurity.h"
#include "tlog/log.h"
#include "vkm/vkmsdk.h"

namespace lvrx {
namespace {

// Gives the reply's own code and message when it has passed parseServerResult.
TError ask(IRequestHost& host, QZLVRXHeader& header, const Json::Value& query, Json::Value& reply) {
  const TError answered =
      sendAndRead(host, header, makeQueryRequest(query), reply, {.link = LinkChoice::Short});
  return answered.isSuccess() ? statedResult(reply) : answered;
}

TError badLink(const std::string& link) {
  LOG_ERROR << "getLvrxHeaderFromUrl failed for " << link;
  return {kErrFailed, "getLvrxHeaderFromUrl failed"};
}

std::string linkOf(const std::string& myQuarid, const OrgList& list) {
  const DomainPtr domain = findDomainOf(myQuarid);
  if (!domain) return {};
  const Json::Value sources = parseJsonOrNull(domain->contactSource);
  return readString(elements(sources)[0], list.linkName);
}

}  // namespace

DomainPtr findDomainOf(const std::string& quarid) {
  const std::string name = addressDomain(quarid);
  DomainPtr domain;
  return !name.empty() && db().getDomain(name, domain) ? domain : nullptr;
}

TError getOrgDefaultCard(IRequestHost& host, const std::string& myQuarid, std::string& vcard) {
  std::string gateway;
  if (TError found = checkTargetLink(host, myQuarid, gateway); !found.isSuccess()) return found;
  if (addressDomain(myQuarid).empty()) return noDomainError();
  const DomainPtr domain = findDomainOf(myQuarid);
  if (!domain || domain->defaultCardUrl.empty()) return {kErrFailed, kOrgDirectory.missingLink};

  QZLVRXHeader header;
  if (!makeHeaderFromLink(host, myQuarid, domain->defaultCardUrl, header)) {
    return badLink(domain->defaultCardUrl);
  }
  header.targetAddress = gateway;
  Json::Value query;
  query["quarid"] = myQuarid;
  Json::Value reply;
  const TError result = ask(host, header, query, reply);
  if (!isDone(result.code)) return result;

  StrictReader read;
  vcard = read.text(reply, "data");
  return read.ok() ? result : read.error();
}

TError fetchOrgChanges(IRequestHost& host, const std::string& myQuarid, const OrgList& list,
                       Json::Value& reply) {
  if (addressDomain(myQuarid).empty()) return noDomainError();
  std::string gateway;
  if (TError found = checkTargetLink(host, myQuarid, gateway); !found.isSuccess()) return found;
  const std::string link = linkOf(myQuarid, list);
  if (link.empty()) return {kOk, list.missingLink};

  QZLVRXHeader header;
  if (!makeHeaderFromLink(host, myQuarid, link, header)) return badLink(link);
  std::string publicKey;
  if (!getOwnPublicKey(myQuarid, publicKey)) {
    const TError failure = ownKeyStoreFailure("initvkmsdk failed");
    LOG_ERROR << myQuarid << failure;
    return failure;
  }
  const QuaridPtr account = db().getQuarid(myQuarid);
  const int64_t version = account ? (*account).*list.version : 0;
  LOG_INFO << "[contacttrace] request version:" << version;

  Json::Value query;
  query["quarid"] = myQuarid;
  query["pubKey"] = publicKey;
  query["version"] = version;
  const TError result = ask(host, header, query, reply);
  return isDone(result.code) ? TError() : result;
}

}  // namespace lvrx
