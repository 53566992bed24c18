#include "chat/api/contacterrors.h"
#include "chat/codec/contactcard.h"
#include "chat/codec/httprequest.h"
#include "chat/codec/strictreader.h"
#include "chat/contact/orgservice.h"
#include "chat/contact/tcontactmanager.h"
#include "common/clock.h"
#include "common/digest.h"
#include "common/text.h"
#include "http/curleasy.h"
#include "http/logmask.h"
#include "tlog/log.h"

namespace lvrx {
namespace {

struct SearchService {
  std::string url;
  std::string signKey;
};

// Of several services the last counts.
TError findSearchService(const std::string& myQuarid, SearchService& service) {
  const DomainPtr domain = findDomainOf(myQuarid);
  if (!domain) return noDomainError();
  Json::Value sources;
  if (!parseJson(domain->contactWebSource, sources).isSuccess()) {
    return {kErrJson, "parse contactWebSource json failed"};
  }
  StrictReader read;
  for (const Json::Value& source : elements(sources)) {
    service = {read.text(source, "searchUrl"), read.text(source, "signKey")};
  }
  return read.error();
}

std::string escaped(std::string text) {
  curl::curl_easy().escape(text);
  return text;
}

HttpReply search(const SearchService& service, const std::string& myQuarid,
                 const std::string& keyword) {
  if (!isHttpUrl(service.url)) return {.status = krel::kHttpBadArgument};
  const std::string timestamp = int64ToString(nowMillis());
  const std::string sign = md5HexUpper("keyword=" + keyword + "&quarid=" + myQuarid +
                                       "&timestamp=" + timestamp + "&key=" + service.signKey);
  const std::string url = service.url + "?keyword=" + escaped(keyword) + "&timestamp=" + timestamp +
                          "&quarid=" + escaped(myQuarid) + "&sign=" + sign;
  return httpGet(url, {"Accept: application/json"});
}

constexpr std::pair<const char*, std::string TContact::*> kTexts[] = {
    {"quarid", &TContact::quarid}, {"myQuarid", &TContact::myQuarid},
    {"name", &TContact::name},     {"namePinyin", &TContact::namePinyin},
    {"avatar", &TContact::avatar}, {"cardContent", &TContact::cardContent},
    {"org", &TContact::org},       {"title", &TContact::title},
    {"pubKey", &TContact::pubKey}, {"ext", &TContact::ext},
};

ContactPtr readFound(StrictReader& read, const Json::Value& entry) {
  auto found = std::make_shared<TContact>();
  for (const auto& [key, field] : kTexts) (*found).*field = read.text(entry, key);
  found->src = ContactSource{read.number(entry, "src", toNumber(ContactSource::OrgDirectory))};
  if (const int status = read.number(entry, "status")) found->status = status;

  const std::string listedAvatar = found->avatar;
  if (const CardPtr card = describeFromVCard(*found)) {
    if (found->avatar.empty()) found->avatar = listedAvatar;
    if (found->quarid.empty() && !card->emails.empty()) found->quarid = card->emails.front();
  }
  return found;
}

TError readResults(const Json::Value& reply, ContactList& contacts) {
  if (!hasMember(reply, "code")) return {kErrFailed, "the reply has no code"};
  StrictReader read;
  const int code = read.number(reply, "code");
  const std::string message = read.text(reply, "message");
  if (!read.ok()) return read.error();
  if (code != kOk) return {kErrSearchRefused, message};

  for (const Json::Value& entry : readArray(reply, "data")) {
    const ContactPtr found = readFound(read, entry);
    if (!read.ok()) break;
    contacts.push_back(found);
  }
  return read.error();
}

}  // namespace

TError TContactManagerImpl::searchWebContactListFromServer(const std::string& myQuarid,
                                                           const std::string& keyword,
                                                           ContactList& contacts) {
  SearchService service;
  if (TError found = findSearchService(myQuarid, service); !found.isSuccess()) return found;

  const HttpReply answer = search(service, myQuarid, keyword);
  LOG_INFO << "searchWebContactListFromServer response:" << krel::loggableReply(answer.body);
  if (TError failed = answer.transfer(); !failed.isSuccess()) return failed;
  if (answer.body.empty()) return {kErrHttp, "response empty"};
  Json::Value reply;
  if (!parseJson(answer.body, reply).isSuccess()) return {kErrJson, "parse response json failed"};
  return readResults(reply, contacts);
}

}  // namespace lvrx
