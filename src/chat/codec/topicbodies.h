// The bodies of topic requests, as styled text. A page size below 1 is sent as the default one.
// Sequence numbers are the gateway's; 0 asks for the end of the list.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "chat/model/enums.h"

namespace lvrx {

constexpr int topicPageSize(int wanted) {
  constexpr int kDefault = 15;
  return wanted >= 1 ? wanted : kDefault;
}

std::string makeSyncTopicListRequest(const std::string& myQuarid, int64_t seqId, int pageSize,
                                     bool before, ArchiveStatus archiveStatus);
std::string makeSyncTopicRepliesRequest(const std::string& myQuarid, const std::string& topicId,
                                        int64_t seqId, int pageSize, bool before);

std::string makeQueryTopicsRequest(const std::string& myQuarid,
                                   const std::vector<std::string>& topicIds);
std::string makeQueryTopicRepliesRequest(const std::string& myQuarid, const std::string& topicId,
                                         const std::vector<std::string>& msgIds);

std::string makeArchiveTopicRequest(const std::string& myQuarid, const std::string& topicId,
                                    bool archive);
std::string makeDeleteTopicSessionRequest(const std::string& myQuarid, const std::string& topicId,
                                          bool deleteAllMsg);

std::string makeDeleteTopicReplyRequest(const std::string& myQuarid, const std::string& topicId,
                                        const std::string& msgId);
std::string makeRevokeTopicReplyRequest(const std::string& myQuarid, const std::string& topicId,
                                        const std::string& msgId);

}  // namespace lvrx
