#include "chat/codec/topicbodies.h"

#include "chat/codec/commalist.h"
#include "chat/codec/requestbody.h"

namespace lvrx {
namespace {

Json::Value pageQuery(const std::string& myQuarid, int64_t seqId, int pageSize, bool before) {
  Json::Value query;
  query["quarid"] = myQuarid;
  query["seqId"] = seqId;
  query["pageSize"] = topicPageSize(pageSize);
  query["signal"] = before ? "before" : "after";
  return query;
}

Json::Value aboutTopic(const std::string& myQuarid, const std::string& topicId) {
  Json::Value members;
  members["quarid"] = myQuarid;
  members["topicId"] = topicId;
  return members;
}

}  // namespace

std::string makeSyncTopicListRequest(const std::string& myQuarid, int64_t seqId, int pageSize,
                                     bool before, ArchiveStatus archiveStatus) {
  Json::Value query = pageQuery(myQuarid, seqId, pageSize, before);
  query["archiveStatus"] = toNumber(archiveStatus);
  return makeQueryRequest(query);
}

std::string makeSyncTopicRepliesRequest(const std::string& myQuarid, const std::string& topicId,
                                        int64_t seqId, int pageSize, bool before) {
  Json::Value query = pageQuery(myQuarid, seqId, pageSize, before);
  query["topicId"] = topicId;
  return makeQueryRequest(query);
}

std::string makeQueryTopicsRequest(const std::string& myQuarid,
                                   const std::vector<std::string>& topicIds) {
  Json::Value query;
  query["quarid"] = myQuarid;
  query["topicIds"] = joinWithComma(topicIds);
  return makeQueryRequest(query);
}

std::string makeQueryTopicRepliesRequest(const std::string& myQuarid, const std::string& topicId,
                                         const std::vector<std::string>& msgIds) {
  Json::Value query = aboutTopic(myQuarid, topicId);
  query["msgIds"] = joinWithComma(msgIds);
  return makeQueryRequest(query);
}

std::string makeArchiveTopicRequest(const std::string& myQuarid, const std::string& topicId,
                                    bool archive) {
  Json::Value body = aboutTopic(myQuarid, topicId);
  body["archiveStatus"] = toNumber(archive ? ArchiveStatus::Archived : ArchiveStatus::Active);
  return makeBodyRequest(body);
}

std::string makeDeleteTopicSessionRequest(const std::string& myQuarid, const std::string& topicId,
                                          bool deleteAllMsg) {
  Json::Value body;
  body["from"] = myQuarid;
  body["topicId"] = topicId;
  body["deleteAllMsg"] = deleteAllMsg;
  return makeBodyRequest(body);
}

std::string makeDeleteTopicReplyRequest(const std::string& myQuarid, const std::string& topicId,
                                        const std::string& msgId) {
  Json::Value body = aboutTopic(myQuarid, topicId);
  body["msgIds"].append(msgId);
  return makeBodyRequest(body);
}

std::string makeRevokeTopicReplyRequest(const std::string& myQuarid, const std::string& topicId,
                                        const std::string& msgId) {
  Json::Value body = aboutTopic(myQuarid, topicId);
  body["msgId"] = msgId;
  return makeBodyRequest(body);
}

}  // namespace lvrx
