// The bodies of the requests that read or change what a group says about itself and its members,
// and of the queries for its messages. See groupmembershipbodies.h for the conventions.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "chat/api/groupqueries.h"
#include "chat/codec/groupref.h"

namespace lvrx {

class IRequestHost;

std::string makeGetGroupInfoRequest(const GroupRef& group, int status);
std::string makeGetGroupInfoDGroupRequest(const GroupRef& group);
std::string makeGetGroupInfoNGroupRequest(const GroupRef& group);

// For the members that changed after `updateTime`; a D-group always lists all.
std::string makeQueryGroupMembersRequest(const GroupRef& group, int64_t updateTime);
std::string makeQueryGroupMembersDGroupRequest(const GroupRef& group);
std::string makeQueryGroupMembersNGroupRequest(const GroupRef& group, int64_t updateTime);

// `card` is the own vCard in a C-group, and the own name in the others.
std::string makeUpdateMemberCardRequest(IRequestHost& host, const GroupRef& group,
                                        const std::string& card);
std::string makeUpdateMemberCardDGroupRequest(IRequestHost& host, const GroupRef& group,
                                              const std::string& card);
std::string makeUpdateMemberCardNGroupRequest(IRequestHost& host, const GroupRef& group,
                                              const std::string& card);

struct GroupCardChange {
  std::string card;       // The vCard of a C-group; the remark of the others.
  std::string groupName;  // A C-group is not sent an empty one.
  std::string adminName;
};

std::string makeUpdateGroupCardRequest(IRequestHost& host, const GroupRef& group,
                                       const GroupCardChange& change);
std::string makeUpdateGroupCardDGroupRequest(IRequestHost& host, const GroupRef& group,
                                             const GroupCardChange& change);
std::string makeUpdateGroupCardNGroupRequest(IRequestHost& host, const GroupRef& group,
                                             const GroupCardChange& change);

std::string makeModifyAdminRequest(const GroupRef& group, const std::string& member, bool grant);
std::string makeModifyAdminNGroupRequest(const GroupRef& group, const std::string& member,
                                         bool grant);
// Asks an N-group for its admins and its type.
std::string makeNGroupB114Request(const GroupRef& group);

// For a C-group the command says whether the addresses go into the entry blacklist or out of it.
std::string makeMemberBlacklistRequest(const GroupRef& group,
                                       const std::vector<std::string>& addresses);
std::string makeMemberBlacklistNGroupRequest(const GroupRef& group,
                                             const std::vector<std::string>& addresses, bool into);
std::string makeGetMemberBlacklistRequest(const GroupRef& group);
std::string makeGetMemberBlacklistNGroupRequest(const GroupRef& group);

// These set, update and read an N-group's configuration. The two addresses replace members of the
// same names, and a `config` that is no JSON object contributes nothing.
std::string makeNGroupB127Request(const GroupRef& group, const std::string& config);
std::string makeNGroupB128Request(const GroupRef& group, const std::string& config);
std::string makeNGroupB129Request(const GroupRef& group);

std::string makeSearchGroupMessagesRequest(const GroupRef& group, const GroupMessageSearch& search);
// `msgIds` are joined with commas.
std::string makeQueryGroupMessagesRequest(const GroupRef& group, const std::string& msgIds);

}  // namespace lvrx
