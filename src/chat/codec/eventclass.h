// Which manager an event belongs to. One of no class is the chat manager's.
#pragma once

#include "connect/lvrxevents.h"

namespace lvrx {

constexpr bool isGroupEvent(int type) {
  switch (type) {
    case LVRX_EVENT_GROUP_MEMBER_IN_BLACKLIST:
    case LVRX_EVENT_GROUP_MEMBER_OUT_BLACKLIST:
    case LVRX_EVENT_GROUP_MEMBER_SET_ADMIN:
    case LVRX_EVENT_GROUP_MEMBER_SET_NO_ADMIN:
    case LVRX_EVENT_GROUP_CROSS_DOMAIN_EVENTS:
    case LVRX_EVENT_GROUP_D_DOMAIN_EVENTS:
      return true;
    default:
      return type >= LVRX_EVENT_APPLY_TO_JOIN_GROUP && type <= LVRX_EVENT_GROUP_CARD_UPDATED;
  }
}

constexpr bool isTopicEvent(int type) {
  return type >= LVRX_EVENT_NEW_TOPIC && type <= LVRX_EVENT_TOPIC_DELETED;
}

constexpr bool isContactEvent(int type) {
  return type >= LVRX_EVENT_CONTACT_ADD_EVENT && type <= LVRX_EVENT_CONTACT_DELETE_EVENT;
}

// What the group manager answers for an event that completed a waiting request.
inline constexpr int kEventWasReply = 10036;

// Added to the packet id of a CMD_DGROUP_OPERATION to name the wait for its final answer.
inline constexpr char kSecondReplySuffix[] = "_second";

}  // namespace lvrx
