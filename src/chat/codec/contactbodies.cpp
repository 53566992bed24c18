#include "chat/codec/contactbodies.h"

#include "chat/codec/requestbody.h"
#include "chat/model/tcontact.h"
#include "common/json.h"
#include "common/text.h"

namespace lvrx {
namespace {

Json::Value relationOf(const TContact& contact) {
  Json::Value body;
  body["myQuarid"] = contact.myQuarid;
  body["oppositeQuarid"] = contact.quarid;
  body["oppositeVcard"] = contact.cardContent;
  body["status"] = contact.status;
  body["remark"] = contact.ext;
  body["isEmail"] = contact.isEmail;
  body["contactType"] = toNumber(contact.type);
  body["isEditor"] = contact.cardEdited;
  return body;
}

}  // namespace

std::string makeCreateContactRequest(const TContact& contact) {
  Json::Value body = relationOf(contact);
  body["myVcardId"] = intToString(contact.myCardid);
  return makeBodyRequest(std::move(body));
}

std::string makeUpdateContactRequest(const TContact& contact) {
  return makeBodyRequest(relationOf(contact));
}

std::string makeSyncMailGroupRequest(const std::string& own, int64_t version) {
  Json::Value query;
  query["myQuarid"] = own;
  query["version"] = version;
  return makeQueryRequest(std::move(query));
}

}  // namespace lvrx
