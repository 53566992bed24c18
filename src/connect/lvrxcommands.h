#pragma once

#include <cstdint>
#include <string>
#include <utility>

namespace lvrx {

// What a packet asks for or answers: a command space and a command within that space.
struct LvrxCommand {
  uint16_t space = 0;
  uint16_t command = 0;

  friend constexpr bool operator==(LvrxCommand, LvrxCommand) = default;
};

// The names of the space and of the command, for log lines. An unknown pair gives both in decimal.
std::pair<std::string, std::string> getLvrxCmdName(int commandSpace, int64_t command);

// The constants below carry the protocol's own names, which are also what the log shows.

inline constexpr uint16_t LVRX_CMD_DOMAIN_CONNECT = 0;
inline constexpr LvrxCommand CMD_C_PING{LVRX_CMD_DOMAIN_CONNECT, 1};
inline constexpr LvrxCommand CMD_C_PONG{LVRX_CMD_DOMAIN_CONNECT, 2};
inline constexpr LvrxCommand CMD_C_LOGIN{LVRX_CMD_DOMAIN_CONNECT, 101};
inline constexpr LvrxCommand CMD_C_LOGOUT{LVRX_CMD_DOMAIN_CONNECT, 102};
inline constexpr LvrxCommand CMD_C_SERVER_ERROR{LVRX_CMD_DOMAIN_CONNECT, 600};

inline constexpr uint16_t LVRX_CMD_DOMAIN_SINGLE = 1;
inline constexpr LvrxCommand CMD_S_SEND_MESSAGE{LVRX_CMD_DOMAIN_SINGLE, 1};
inline constexpr LvrxCommand CMD_S_SYNC_SESSIONS{LVRX_CMD_DOMAIN_SINGLE, 2};
inline constexpr LvrxCommand CMD_S_SYNC_MESSAGES{LVRX_CMD_DOMAIN_SINGLE, 3};
inline constexpr LvrxCommand CMD_S_DELETE_MESSAGE{LVRX_CMD_DOMAIN_SINGLE, 4};
inline constexpr LvrxCommand CMD_S_REVOKE_MESSAGE{LVRX_CMD_DOMAIN_SINGLE, 5};
inline constexpr LvrxCommand CMD_S_BURN_AFTER_READ{LVRX_CMD_DOMAIN_SINGLE, 6};
inline constexpr LvrxCommand CMD_S_PUT_BLACKLIST{LVRX_CMD_DOMAIN_SINGLE, 0x1000};
inline constexpr LvrxCommand CMD_S_RESTORE_BLACKLIST{LVRX_CMD_DOMAIN_SINGLE, 0x1001};
inline constexpr LvrxCommand CMD_DELETE_SESSION{LVRX_CMD_DOMAIN_SINGLE, 0x1004};
inline constexpr LvrxCommand CMD_S_REPLY_MESSAGE{LVRX_CMD_DOMAIN_SINGLE, 0x1005};
inline constexpr LvrxCommand CMD_S_REVOKE_REPLY_MESSAGE{LVRX_CMD_DOMAIN_SINGLE, 0x1006};
inline constexpr LvrxCommand CMD_S_DELETE_REPLY_MESSAGE{LVRX_CMD_DOMAIN_SINGLE, 0x1007};
inline constexpr LvrxCommand CMD_S_SYNC_REPLY_MESSAGE{LVRX_CMD_DOMAIN_SINGLE, 0x1008};
inline constexpr LvrxCommand CMD_S_QUERY_MSGS{LVRX_CMD_DOMAIN_SINGLE, 0x1009};
inline constexpr LvrxCommand CMD_S_QUERY_MSG_REPLY_COUNT{LVRX_CMD_DOMAIN_SINGLE, 0x100a};
inline constexpr LvrxCommand CMD_S_ARCHIVE_SESSION{LVRX_CMD_DOMAIN_SINGLE, 0x2005};
inline constexpr LvrxCommand CMD_S_MODIFY_SESSION_EXT_DATA{LVRX_CMD_DOMAIN_SINGLE, 0x2008};
inline constexpr LvrxCommand CMD_S_SYNC_ROAMING_SESSION{LVRX_CMD_DOMAIN_SINGLE, 0x2009};
inline constexpr LvrxCommand CMD_DGROUP_OPERATION{LVRX_CMD_DOMAIN_SINGLE, 0x3000};

inline constexpr uint16_t LVRX_CMD_DOMAIN_GROUP = 2;
inline constexpr LvrxCommand CMD_G_SEND_MESSAGE{LVRX_CMD_DOMAIN_GROUP, 1};
inline constexpr LvrxCommand CMD_G_SYNC_SESSIONS{LVRX_CMD_DOMAIN_GROUP, 2};
inline constexpr LvrxCommand CMD_G_SYNC_MESSAGES{LVRX_CMD_DOMAIN_GROUP, 3};
inline constexpr LvrxCommand CMD_G_DELETE_MESSAGE{LVRX_CMD_DOMAIN_GROUP, 4};
inline constexpr LvrxCommand CMD_G_REVOKE_MESSAGE{LVRX_CMD_DOMAIN_GROUP, 5};
inline constexpr LvrxCommand CMD_G_SEARCH_MESSAGE{LVRX_CMD_DOMAIN_GROUP, 6};
inline constexpr LvrxCommand CMD_G_REGISTER_GROUP{LVRX_CMD_DOMAIN_GROUP, 0x101};
inline constexpr LvrxCommand CMD_G_INVITE_USER_TO_GROUP{LVRX_CMD_DOMAIN_GROUP, 0x102};
inline constexpr LvrxCommand CMD_G_RESPOND_TO_GROUP_INVITE{LVRX_CMD_DOMAIN_GROUP, 0x104};
inline constexpr LvrxCommand CMD_G_REMOVE_GROUP_MEMBERS{LVRX_CMD_DOMAIN_GROUP, 0x105};
inline constexpr LvrxCommand CMD_G_DISBAND_GROUP{LVRX_CMD_DOMAIN_GROUP, 0x106};
inline constexpr LvrxCommand CMD_G_APPLY_TO_JOINGROUP{LVRX_CMD_DOMAIN_GROUP, 0x107};
inline constexpr LvrxCommand CMD_G_AUDIT_APPLICATION_JOIN_GROUP{LVRX_CMD_DOMAIN_GROUP, 0x108};
inline constexpr LvrxCommand CMD_G_GET_GROUPINFO{LVRX_CMD_DOMAIN_GROUP, 0x109};
inline constexpr LvrxCommand CMD_G_PROCESS_GROUPQUIT{LVRX_CMD_DOMAIN_GROUP, 0x10a};
inline constexpr LvrxCommand CMD_G_UPATE_GROUPMEMBER_CARDINFO{LVRX_CMD_DOMAIN_GROUP, 0x10b};
inline constexpr LvrxCommand CMD_G_UPDATE_GROUPCARDINFO{LVRX_CMD_DOMAIN_GROUP, 0x10c};
inline constexpr LvrxCommand CMD_G_QUERY_GROUP_MSGS{LVRX_CMD_DOMAIN_GROUP, 0x10d};
inline constexpr LvrxCommand CMD_G_REPLY_MESSAGE{LVRX_CMD_DOMAIN_GROUP, 0x10e};
inline constexpr LvrxCommand CMD_G_SYNC_REPLY_MESSAGE{LVRX_CMD_DOMAIN_GROUP, 0x10f};
inline constexpr LvrxCommand CMD_G_REVOKE_REPLY_MESSAGE{LVRX_CMD_DOMAIN_GROUP, 0x111};
inline constexpr LvrxCommand CMD_G_DELETE_REPLY_MESSAGE{LVRX_CMD_DOMAIN_GROUP, 0x112};
inline constexpr LvrxCommand CMD_G_QUERY_MSG_REPLY_COUNT{LVRX_CMD_DOMAIN_GROUP, 0x113};
inline constexpr LvrxCommand CMD_G_ARCHIVE_SESSION{LVRX_CMD_DOMAIN_GROUP, 0x115};
inline constexpr LvrxCommand CMD_G_ANCHOR_TOP_MSG{LVRX_CMD_DOMAIN_GROUP, 0x116};
inline constexpr LvrxCommand CMD_G_MOVE_MEMBER_BLACKLIST{LVRX_CMD_DOMAIN_GROUP, 0x117};
inline constexpr LvrxCommand CMD_G_RESTORE_MEMBER_BLACKLIST{LVRX_CMD_DOMAIN_GROUP, 0x118};
inline constexpr LvrxCommand CMD_G_GET_MEMBER_IN_BLACKLIST{LVRX_CMD_DOMAIN_GROUP, 0x119};
inline constexpr LvrxCommand CMD_G_SEND_AT_MESSAGE{LVRX_CMD_DOMAIN_GROUP, 0x11a};
inline constexpr LvrxCommand CMD_G_QUERY_AT_MSG_COUNT{LVRX_CMD_DOMAIN_GROUP, 0x11b};
inline constexpr LvrxCommand CMD_G_SYNC_AT_MSG_LIST{LVRX_CMD_DOMAIN_GROUP, 0x11c};
inline constexpr LvrxCommand CMD_G_DELETE_AT_MSG{LVRX_CMD_DOMAIN_GROUP, 0x11d};
inline constexpr LvrxCommand CMD_G_REPLY_AT_MSG{LVRX_CMD_DOMAIN_GROUP, 0x11e};
inline constexpr LvrxCommand CMD_G_SYNC_REPLY_AT_MSG_LIST{LVRX_CMD_DOMAIN_GROUP, 0x11f};
inline constexpr LvrxCommand CMD_G_REVOKE_REPLY_AT_MSG{LVRX_CMD_DOMAIN_GROUP, 0x121};
inline constexpr LvrxCommand CMD_G_DELETE_REPLY_AT_MSG{LVRX_CMD_DOMAIN_GROUP, 0x122};
inline constexpr LvrxCommand CMD_G_SYNC_REPLY_COUNT_AT_MSG{LVRX_CMD_DOMAIN_GROUP, 0x123};
inline constexpr LvrxCommand CMD_G_MODIFY_ADMIN{LVRX_CMD_DOMAIN_GROUP, 0x124};
inline constexpr LvrxCommand CMD_G_QUERY_AT_MSG{LVRX_CMD_DOMAIN_GROUP, 0x125};
inline constexpr LvrxCommand CMD_G_QUERY_MEMBER{LVRX_CMD_DOMAIN_GROUP, 0x126};
inline constexpr LvrxCommand CMD_G_SYNC_ROAMING_SESSIONS{LVRX_CMD_DOMAIN_GROUP, 0x12a};

inline constexpr uint16_t LVRX_CMD_DOMAIN_SYNC_EVENT = 3;
inline constexpr LvrxCommand CMD_SYNC_SESSION_STATUS{LVRX_CMD_DOMAIN_SYNC_EVENT, 1};
inline constexpr LvrxCommand CMD_SYNC_SESSION_UNREAD{LVRX_CMD_DOMAIN_SYNC_EVENT, 2};
inline constexpr LvrxCommand CMD_SYNC_ONLINE_NOTIFY{LVRX_CMD_DOMAIN_SYNC_EVENT, 3};
inline constexpr LvrxCommand CMD_SYNC_SESSION_CLEAR_UNREAD{LVRX_CMD_DOMAIN_SYNC_EVENT, 4};
inline constexpr LvrxCommand CMD_SYNC_S_G_REPLY_EVENT{LVRX_CMD_DOMAIN_SYNC_EVENT, 5};
inline constexpr LvrxCommand CMD_SYNC_TOPIC_EVENT{LVRX_CMD_DOMAIN_SYNC_EVENT, 6};
inline constexpr LvrxCommand CMD_SYNC_PUT_USER_STATUS_EVENT{LVRX_CMD_DOMAIN_SYNC_EVENT, 7};
inline constexpr LvrxCommand CMD_SYNC_GET_USER_STATUS_EVENT{LVRX_CMD_DOMAIN_SYNC_EVENT, 8};
inline constexpr LvrxCommand CMD_SYNC_OFFLINE_EVENT_IN_PAGE{LVRX_CMD_DOMAIN_SYNC_EVENT, 9};
inline constexpr LvrxCommand CMD_SYNC_TOPIC_EVENT_IN_PAGE{LVRX_CMD_DOMAIN_SYNC_EVENT, 10};

inline constexpr uint16_t LVRX_CMD_DOMAIN_RELATION = 5;
inline constexpr LvrxCommand CMD_R_CREATE_CONTACT{LVRX_CMD_DOMAIN_RELATION, 1};
inline constexpr LvrxCommand CMD_R_UPDATE_CONTACT{LVRX_CMD_DOMAIN_RELATION, 2};
inline constexpr LvrxCommand CMD_R_GET_CONTACT{LVRX_CMD_DOMAIN_RELATION, 3};

inline constexpr uint16_t LVRX_CMD_DOMAIN_MANAGEMENT = 8;
inline constexpr LvrxCommand CMD_M_CHECK_ACTIVECODE{LVRX_CMD_DOMAIN_MANAGEMENT, 1};
inline constexpr LvrxCommand CMD_M_ACTIVEQURID{LVRX_CMD_DOMAIN_MANAGEMENT, 2};
inline constexpr LvrxCommand CMD_M_GET_ORGCONTACTS{LVRX_CMD_DOMAIN_MANAGEMENT, 3};
inline constexpr LvrxCommand CMD_M_GET_QURIDCARD{LVRX_CMD_DOMAIN_MANAGEMENT, 4};
inline constexpr LvrxCommand CMD_M_GET_QURIDSPACE{LVRX_CMD_DOMAIN_MANAGEMENT, 5};

inline constexpr uint16_t LVRX_CMD_DOMAIN_SPACE_BANK = 9;
inline constexpr LvrxCommand CMD_M_PUT_CONTENT{LVRX_CMD_DOMAIN_SPACE_BANK, 1};
inline constexpr LvrxCommand CMD_M_GET_CONTENT{LVRX_CMD_DOMAIN_SPACE_BANK, 2};
inline constexpr LvrxCommand CMD_M_DEL_CONTENT{LVRX_CMD_DOMAIN_SPACE_BANK, 3};

inline constexpr uint16_t LVRX_CMD_DOMAIN_PUSH = 10;
inline constexpr LvrxCommand CMD_P_BIND_PUSH_ID{LVRX_CMD_DOMAIN_PUSH, 1};
inline constexpr LvrxCommand CMD_P_UNBIND_PUSH_ID{LVRX_CMD_DOMAIN_PUSH, 2};
inline constexpr LvrxCommand CMD_P_SET_NO_DISTURB{LVRX_CMD_DOMAIN_PUSH, 3};
inline constexpr LvrxCommand CMD_P_RESTORE_DISTURB{LVRX_CMD_DOMAIN_PUSH, 4};
inline constexpr LvrxCommand CMD_P_GET_NO_DISTURB_SESSIONS{LVRX_CMD_DOMAIN_PUSH, 5};
inline constexpr LvrxCommand CMD_P_CHECK_SESSION_DISTURB_STATUSS{LVRX_CMD_DOMAIN_PUSH, 6};

inline constexpr uint16_t LVRX_CMD_DOMAIN_EMAIL_GATEWAY = 12;
inline constexpr LvrxCommand CMD_EMAIL_GATEWAY_SEND_MAIL{LVRX_CMD_DOMAIN_EMAIL_GATEWAY, 1};

inline constexpr uint16_t LVRX_CMD_DOMAIN_TOPIC = 14;
inline constexpr LvrxCommand CMD_TOPIC_NEW_TOPIC{LVRX_CMD_DOMAIN_TOPIC, 1};
inline constexpr LvrxCommand CMD_TOPIC_REPLY{LVRX_CMD_DOMAIN_TOPIC, 2};
inline constexpr LvrxCommand CMD_TOPIC_DELETE_REPLY{LVRX_CMD_DOMAIN_TOPIC, 3};
inline constexpr LvrxCommand CMD_TOPIC_REVOKE_REPLY{LVRX_CMD_DOMAIN_TOPIC, 4};
inline constexpr LvrxCommand CMD_TOPIC_SYNC_REPLY_LST{LVRX_CMD_DOMAIN_TOPIC, 5};
inline constexpr LvrxCommand CMD_TOPIC_SYNC_TOPIC_LST{LVRX_CMD_DOMAIN_TOPIC, 6};
inline constexpr LvrxCommand CMD_TOPIC_QUERY_TOPIC{LVRX_CMD_DOMAIN_TOPIC, 7};
inline constexpr LvrxCommand CMD_TOPIC_DELETE_TOPIC{LVRX_CMD_DOMAIN_TOPIC, 8};
inline constexpr LvrxCommand CMD_TOPIC_ARCHIVE_TOPIC{LVRX_CMD_DOMAIN_TOPIC, 9};
inline constexpr LvrxCommand CMD_TOPIC_ARCHIVE_TOPIC_2{LVRX_CMD_DOMAIN_TOPIC, 10};
inline constexpr LvrxCommand CMD_TOPIC_DELETE_TOPIC_SESSION{LVRX_CMD_DOMAIN_TOPIC, 16};

inline constexpr uint16_t LVRX_CMD_DOMAIN_MAIL_GROUP = 161;
inline constexpr LvrxCommand CMD_MAIL_GROUP_SYNC{LVRX_CMD_DOMAIN_MAIL_GROUP, 1};

}  // namespace lvrx
