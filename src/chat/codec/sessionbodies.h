// The bodies of requests about whole sessions. `own` acts in its session with `peer` or `group`. A
// builder without a kind of group in its name serves single chats and C-groups.
#pragma once

#include <cstdint>
#include <string>

#include "chat/api/chatqueries.h"
#include "chat/model/enums.h"

namespace lvrx {

class IRequestHost;

// A larger page size is cut down to this.
inline constexpr int kMaxSessionPageSize = 50;

std::string makeSyncRoamingSessionsRequest(const std::string& own, ArchiveStatus archiveStatus,
                                           int pageSize);
// For the groupServiceAddress of `own`.
std::string makeSyncRoamingSessionsNGroupRequest(const std::string& own,
                                                 ArchiveStatus archiveStatus, int pageSize);

// The messages that `from` sent to `to` have been read. `group` may be empty.
std::string makeClearUnreadRequest(const std::string& from, const std::string& to,
                                   const std::string& group);

std::string makeDeleteSessionRequest(const std::string& own, const std::string& peer);

// ArchiveStatus::Removed deletes a group's session.
std::string makeArchiveSessionRequest(const std::string& own, const std::string& peer,
                                      ArchiveStatus archiveStatus, bool isGroup);
std::string makeArchiveSessionNGroupRequest(const std::string& own, const std::string& group,
                                            ArchiveStatus archiveStatus);

// Muting.
std::string makeSetUserStatusRequest(const std::string& own, const std::string& peer, bool status);
std::string makeGetSessionStatusRequest(const std::string& own, const std::string& peer);
std::string makeGetNoDisturbSessionsRequest(const std::string& own, int64_t version);

// May block, as makeSessionExtData does.
std::string makeModifySessionExtDataRequest(IRequestHost& host, const std::string& own,
                                            const std::string& peer, const SessionExtData& extData);

}  // namespace lvrx
