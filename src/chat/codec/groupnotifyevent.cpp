/*
 * Turns the JSON of a gateway event into a GroupNotifyEvent. The values that all events share are
 * read first; then the event type decides whether the rest comes from the top level or from a
 * carried frame. For a frame, the notice code in its payload is looked up in a table that gives
 * the event type and tells whether a pulled event of that code is accepted. The session id is made
 * last, because both paths may supply the group's address that it needs. A failure returns early
 * and leaves the record partly filled.
 */
#include "chat/codec/groupnotifyevent.h"

#include <algorithm>
#include <array>
#include <ostream>

#include "chat/codec/carriedframe.h"
#include "common/json.h"
#include "connect/qzlvrxheader.h"
#include "tlog/log.h"

namespace lvrx {
namespace {

constexpr char kUnreadablePacket[] = "lvrx failed to parsePacket";
constexpr const char* kMaskedMembers[] = {"message", "msg", "packet", "sharedKey"};

// Whether a pulled event of the code is handled. Every message of a group session, and what takes
// one back, is: the pull after a login is how a device hears of what was sent while it was away.
enum class Delivery { PushedOnly, PulledToo };

// One event type with the codes that stand for it. Four places are what the longest rows need; a
// row with a fifth code would not compile until the array grows.
struct NoticeCodes {
  int eventType;
  Delivery delivery;
  std::array<std::string_view, 4> codes;
};

using enum Delivery;

// No code stands in two rows, and a new one must keep to that, since the search stops at the first
// match. The last two rows map to the negative types that exist only inside the program.
constexpr NoticeCodes kNoticeCodes[] = {
    {LVRX_EVENT_SEND_MSG, PulledToo, {"RB01E"}},
    {LVRX_EVENT_MSG_REVOKED, PulledToo, {"RB01F", "RB027"}},
    {LVRX_EVENT_MSG_DELETED, PulledToo, {"RB020", "RB028"}},
    {LVRX_EVENT_APPLY_TO_JOIN_GROUP, PulledToo, {"RB007", "RB008"}},
    {LVRX_EVENT_ACCEPT_APPLY_TO_JOIN_GROUP, PushedOnly, {"RB009", "RB00A"}},
    {LVRX_EVENT_REJECT_APPLY_TO_JOIN_GROUP, PushedOnly, {"RB00B", "RB00C"}},
    {LVRX_EVENT_INVITE_USERS_TO_GROUP, PulledToo, {"RA002", "RA003", "RB001", "RB002"}},
    {LVRX_EVENT_INVITATION_TO_GROUP_REJECT, PushedOnly, {"RB005", "RB006"}},
    {LVRX_EVENT_MEMBERS_ARE_KICKED_OUT_OF_THE_GROUP,
     PulledToo,
     {"RA006", "RA00C", "RB00F", "RB010"}},
    {LVRX_EVENT_GROUP_IS_DISBANDED, PulledToo, {"RA007", "RB011"}},
    {LVRX_EVENT_GROUP_IS_CREATED, PushedOnly, {"RA001", "RB02A"}},
    {LVRX_EVENT_GROUP_INVITATION_ACCEPTED, PushedOnly, {"RB003", "RB004"}},
    {LVRX_EVENT_MEMBER_LEAVES_GROUP, PulledToo, {"RA009", "RA00A", "RB00D", "RB00E"}},
    {LVRX_EVENT_GROUP_CARD_UPDATED, PushedOnly, {"RA004", "RB013"}},
    {LVRX_EVENT_MSG_REPLY, PulledToo, {"RB021", "RB026"}},
    {LVRX_EVENT_MSG_REPLY_REVOKED, PulledToo, {"RB022"}},
    {LVRX_EVENT_MSG_REPLY_DELETED, PulledToo, {"RB023"}},
    {LVRX_EVENT_GROUP_SESSION_ARCHIVED, PushedOnly, {"RB014"}},
    {LVRX_EVENT_GROUP_SESSION_UNARCHIVED, PushedOnly, {"RB015"}},
    {LVRX_EVENT_GROUP_MSG_STICKED, PulledToo, {"RB019"}},
    {LVRX_EVENT_GROUP_MSG_UNSTICKED, PulledToo, {"RB01A"}},
    {LVRX_EVENT_GROUP_SESSION_DELETED, PushedOnly, {"RB016"}},
    {LVRX_EVENT_GROUP_MEMBER_IN_BLACKLIST, PushedOnly, {"RB017"}},
    {LVRX_EVENT_GROUP_MEMBER_OUT_BLACKLIST, PushedOnly, {"RB018"}},
    {LVRX_EVENT_GROUP_AT_MESSAGE, PulledToo, {"RB024"}},
    {LVRX_EVENT_GROUP_AT_MESSAGE_DELETED, PulledToo, {"RB025"}},
    {LVRX_EVENT_GROUP_MEMBER_SET_ADMIN, PushedOnly, {"RB01B"}},
    {LVRX_EVENT_GROUP_MEMBER_SET_NO_ADMIN, PushedOnly, {"RB01C"}},
    {LVRX_EVENT_GROUP_MEMBER_GIVEUP_ADMIN, PushedOnly, {"RB01D"}},
    {kEventMemberNameUpdated, PushedOnly, {"RA005", "RA008", "RA00B", "RB012"}},
    {kEventGroupConfigUpdated, PushedOnly, {"RB029"}},
};

// Matches the whole code, with case. The pointer leads into the constant table, so it stays valid
// and nobody owns it.
const NoticeCodes* findNoticeCode(std::string_view code) {
  for (const NoticeCodes& row : kNoticeCodes) {
    if (std::ranges::find(row.codes, code) != row.codes.end()) return &row;
  }
  return nullptr;
}

void readTopLevel(GroupNotifyEvent& event) {
  const Json::Value& json = *event.json;
  event.groupQuarid = readString(json, "groupQuarid");
  event.quarid = readString(json, "quarid");
  event.name = readString(json, "name");
  event.adminName = readString(json, "adminName");
  event.groupName = readString(json, "groupName");
}

// The code's prefix picks the key of the group's address: "RA002" reads "groupChat", "RB001" reads
// "appQuarid". Another code with R leaves groupQuarid as it was.
TError readNotice(GroupNotifyEvent& event, const std::string& code, bool offline) {
  const Json::Value& body = event.body();
  event.quarid = readString(body, "quarid");
  if (code.starts_with("RA")) event.groupQuarid = readString(body, "groupChat");
  if (code.starts_with("RB")) event.groupQuarid = readString(body, "appQuarid");

  const NoticeCodes* known = findNoticeCode(code);
  // When pulled, "RB01E" passes, but "RB014" is refused as PushedOnly, and so is a code that the
  // table lacks. When pushed, all three pass.
  if (offline && (!known || known->delivery == PushedOnly)) {
    return {kErrFailed, "offline do not handle this event"};
  }
  // An unknown code that was pushed keeps the event type the gateway gave. The timestamp likewise
  // falls back to the gateway's when the body has none.
  if (known) event.eventType = known->eventType;
  event.timestamp = readInt64(body, "timestamp", event.timestamp);
  return {};
}

TError readPacket(GroupNotifyEvent& event, bool offline) {
  QZLVRXHeader header;
  // The order matters: openPacketMember() fills event.payload, which parseJson() then reads. The
  // header is not used afterwards.
  if (!openPacketMember(*event.json, header, event.payload) ||
      !parseJson(event.payload, event.parsedPayload).isSuccess()) {
    LOG_ERROR << kUnreadablePacket;
    return {kErrFailed, kUnreadablePacket};
  }
  const std::string code = readString(event.parsedPayload, "type");
  // The payload's packet id replaces the one read from the event itself, which stays only when the
  // payload names none.
  event.packetId = readString(event.parsedPayload, "xPacketId", event.packetId);
  LOG_INFO << " _test " << offline << " " << event.eventSeqId << "->" << event.packetId << " : "
           << code << ", " << event.payload.size() << " bytes";
  // A type without the leading R is no notice. The event then succeeds with its gateway type
  // unchanged, and the caller finds the answer in the parsed payload.
  return code.starts_with('R') ? readNotice(event, code, offline) : TError();
}

}  // namespace

// Delivery plays no part here: "RB014" gives its event type although a pulled event of that code
// is refused.
int eventTypeOfNotice(std::string_view code) {
  const NoticeCodes* known = findNoticeCode(code);
  return known ? known->eventType : LVRX_EVENT_UNKNOWN;
}

TError toGroupNotifyEvent(GroupNotifyEvent& event, bool offline) {
  const Json::Value& json = *event.json;
  event.eventSeqId = readInt64(json, "eventSeqId", -1);
  event.eventType = readInt(json, "eventType", LVRX_EVENT_UNKNOWN);
  event.timestamp = readInt64(json, "timestamp");
  event.from = readString(json, "from");
  event.fromName = readString(json, "fromName");
  event.to = readString(json, "to");
  event.memberExtData = readString(json, "memberExtData");
  // "msgId" wins over "xPacketId"; the latter is only the fallback.
  event.packetId = readString(json, "msgId", readString(json, "xPacketId"));

  // The type must be tested before readPacket() runs, because a known notice code overwrites it.
  if (event.eventType != LVRX_EVENT_GROUP_D_DOMAIN_EVENTS) {
    readTopLevel(event);
  } else if (TError read = readPacket(event, offline); !read.isSuccess()) {
    return read;
  }
  // Has to follow both branches, since each of them sets groupQuarid. An event that failed above
  // keeps an empty sessionId.
  event.sessionId = makeSessionId(event.to, event.groupQuarid);
  return {};
}

std::ostream& streamStyledJson(std::ostream& out, const GroupNotifyEvent& event) {
  // Works on a copy, so the masking never reaches the JSON that the event still points to. Only
  // members that are present are replaced; none is added.
  Json::Value shown = *event.json;
  for (const char* key : kMaskedMembers) {
    if (hasMember(shown, key)) shown[key] = "***";
  }
  return out << styledJson(shown);
}

}  // namespace lvrx
