/*
 * Builds the request texts for listing, reading, archiving, deleting and muting sessions and for
 * changing their extra data. Each builder collects the address fields, adds what its request
 * needs, and hands the result to a wrapper: a query for reads, a body for changes, and a typed
 * request with its own code for N-groups. The small helpers take and return the body by value, so
 * that they can be nested.
 */
#include "chat/codec/sessionbodies.h"

#include <algorithm>

#include "chat/codec/bodyparties.h"
#include "chat/codec/extdata.h"
#include "chat/codec/groupkind.h"
#include "chat/codec/requestbody.h"

namespace lvrx {
namespace {

Json::Value withArchiveStatus(Json::Value body, ArchiveStatus archiveStatus) {
  body["archiveStatus"] = toNumber(archiveStatus);
  return body;
}

Json::Value withPage(Json::Value body, ArchiveStatus archiveStatus, int pageSize) {
  // Only the upper end is bounded: 200 becomes 50, and 20 stays 20.
  body["pageSize"] = std::min(pageSize, kMaxSessionPageSize);
  return withArchiveStatus(std::move(body), archiveStatus);
}

Json::Value muteParties(const std::string& own, const std::string& peer) {
  Json::Value body = singleChatParties(own, peer);
  // Set for every peer, a person as well as a group, since nothing here tells the two apart.
  body["groupQuarid"] = peer;
  return body;
}

}  // namespace

std::string makeSyncRoamingSessionsRequest(const std::string& own, ArchiveStatus archiveStatus,
                                           int pageSize) {
  Json::Value query;
  // The list belongs to no single peer, so the own address fills both fields.
  query["from"] = own;
  query["quarid"] = own;
  return makeQueryRequest(withPage(std::move(query), archiveStatus, pageSize));
}

std::string makeSyncRoamingSessionsNGroupRequest(const std::string& own,
                                                 ArchiveStatus archiveStatus, int pageSize) {
  return makeTypedRequest(
      "B12C", withPage(nGroupParties(own, groupServiceAddress(own)), archiveStatus, pageSize));
}

std::string makeClearUnreadRequest(const std::string& from, const std::string& to,
                                   const std::string& group) {
  Json::Value body = singleChatParties(from, to);
  // Without a group the key is left out instead of being sent as an empty text.
  if (!group.empty()) body["groupQuarid"] = group;
  return makeBodyRequest(std::move(body));
}

std::string makeDeleteSessionRequest(const std::string& own, const std::string& peer) {
  Json::Value body = singleChatParties(own, peer);
  // Asks for the messages to go with the session. Archiving with ArchiveStatus::Removed does not
  // send this flag.
  body["deleteAllMsg"] = true;
  return makeBodyRequest(std::move(body));
}

std::string makeArchiveSessionRequest(const std::string& own, const std::string& peer,
                                      ArchiveStatus archiveStatus, bool isGroup) {
  return makeBodyRequest(
      withArchiveStatus(singleOrCGroupParties(own, peer, isGroup), archiveStatus));
}

std::string makeArchiveSessionNGroupRequest(const std::string& own, const std::string& group,
                                            ArchiveStatus archiveStatus) {
  return makeTypedRequest("B115", withArchiveStatus(nGroupParties(own, group), archiveStatus));
}

std::string makeSetUserStatusRequest(const std::string& own, const std::string& peer, bool status) {
  Json::Value body = muteParties(own, peer);
  // Goes out as the number 1 or 0, unlike the JSON boolean in makeDeleteSessionRequest.
  body["userStatus"] = status ? 1 : 0;
  return makeBodyRequest(std::move(body));
}

std::string makeGetSessionStatusRequest(const std::string& own, const std::string& peer) {
  // The same address fields as in makeSetUserStatusRequest, but as a query, because nothing
  // changes.
  return makeQueryRequest(muteParties(own, peer));
}

std::string makeGetNoDisturbSessionsRequest(const std::string& own, int64_t version) {
  Json::Value query;
  query["from"] = own;
  query["version"] = version;
  return makeQueryRequest(std::move(query));
}

std::string makeModifySessionExtDataRequest(IRequestHost& host, const std::string& own,
                                            const std::string& peer,
                                            const SessionExtData& extData) {
  Json::Value body = singleChatParties(own, peer);
  // Describes `peer` as `own` is to see it, like the sender's copy of a message.
  body["sessionExtData"] =
      makeSessionExtData(host, peer, extData.name, extData.contactType, extData.isEmail);
  return makeBodyRequest(std::move(body));
}

}  // namespace lvrx
