/*
 * Turns a group event into a notification message whose content is compact JSON: a body type and a
 * list of text parts. `composeGroupNotice` makes a message with defaults, then a `NoticeComposer`,
 * used for one call, appends the parts, adjusts the chat type and fills `affected` and `shown` of
 * the same notice. The order of the parts carries meaning: where there is a template key it comes
 * first, and the names follow in the order in which they fill it. An event type without a case of
 * its own ends with an empty list and stays shown.
 */
#include "chat/group/groupnotice.h"

#include "chat/codec/commalist.h"
#include "chat/codec/extdata.h"
#include "chat/codec/groupmembershipbodies.h"
#include "chat/codec/richtext.h"
#include "chat/model/leadingpart.h"
#include "common/clock.h"
#include "common/jsonobject.h"

namespace lvrx {
namespace {

constexpr char kYou[] = "you_of_the_group";
constexpr int kTextPart = 0;

// With an empty name, "u1@d1" gives "u1". Without an '@', `find` gives npos, so `substr` keeps the
// whole address.
std::string displayName(const std::string& address, const std::string& name) {
  return name.empty() ? address.substr(0, address.find('@')) : name;
}

// Several people as one part of the text.
struct NameList {
  std::vector<std::string> names;
  // Makes the whole joined part local, since one of its names is then the key `kYou`.
  bool includesOwn = false;
};

class NoticeComposer {
 public:
  // Keeps references only, so the event and the notice must outlive the composer, and
  // `notice.message` must already be set.
  NoticeComposer(const GroupNotifyEvent& event, GroupNotice& notice)
      : event_(event), body_(event.body()), notice_(notice), message_(*notice.message) {}

  // Call it once per composer, since the parts pile up in `parts_`.
  void compose(const std::optional<std::string>& storedGroupName) {
    switch (event_.eventType) {
      case kEventRefusedByBlacklist:
        addKey("rejected_by_black_list");
        break;
      case kEventJoinGreeting:
        greeting();
        break;
      case LVRX_EVENT_ACCEPT_APPLY_TO_JOIN_GROUP:
      case LVRX_EVENT_REJECT_APPLY_TO_JOIN_GROUP:
        // Without a payload the notice is hidden, and the return leaves its content unset.
        if (!event_.hasPayload()) {
          notice_.shown = false;
          return;
        }
        decision(event_.eventType == LVRX_EVENT_ACCEPT_APPLY_TO_JOIN_GROUP);
        break;
      case LVRX_EVENT_INVITE_USERS_TO_GROUP:
        event_.hasPayload() ? invitation() : plainInvitation();
        break;
      case LVRX_EVENT_NEW_MEMBER_JOIN_GROUP:
      case LVRX_EVENT_GROUP_INVITATION_ACCEPTED:
        aboutMember("xxx_joind_group");
        break;
      case LVRX_EVENT_MEMBERS_ARE_KICKED_OUT_OF_THE_GROUP:
        event_.hasPayload() ? removal() : plainRemoval();
        break;
      case LVRX_EVENT_MEMBER_LEAVES_GROUP:
        aboutMember("xxx_left_group");
        // `aboutMember` only writes text, so the member who left is recorded here. Members who
        // join are not recorded as affected.
        if (event_.hasPayload()) affectMember();
        break;
      case LVRX_EVENT_GROUP_CARD_UPDATED:
        addKey("xxx_changed_group_name_to_yyy");
        event_.hasPayload() ? rename(storedGroupName) : plainRename();
        break;
      default:
        break;
    }
    // Comes after the switch because it copies `parts_` as it is at this moment.
    message_.content = writeCompactJson(
        jsonObject({{"type", toNumber(BodyType::Notice)}, {"attributedText", parts_}}));
  }

 private:
  // A name is shown by its leading part, as in every list; so is a list of them.
  void add(const std::string& text, bool isLocal) {
    appendRichTextItem(leadingPart(text), kTextPart, isLocal, parts_);
  }
  void addKey(const char* key) { add(key, true); }
  void addName(const std::string& name) { add(name, false); }
  void addPerson(const std::string& address, const std::string& name) {
    isOwn(address) ? addKey(kYou) : addName(name);
  }
  void addList(const NameList& list) { add(joinWithComma(list.names), list.includesOwn); }

  bool isOwn(const std::string& address) const { return address == event_.to; }

  // The member of the body that D-groups and N-groups name differently.
  std::string byKind(const char* dGroupKey, const char* nGroupKey) const {
    return readString(body_, event_.isOfDGroup() ? dGroupKey : nGroupKey);
  }

  // Overrides the default chat type: whatever is not of a D-group becomes an N-group here.
  void takeChatTypeOfCode() {
    message_.chatType = event_.isOfDGroup() ? ChatType::DGroup : ChatType::NGroup;
  }

  void affectMember() {
    if (!event_.quarid.empty()) notice_.affected.push_back(event_.quarid);
  }

  // The people in the array `listed`; without one, the body itself names the only person.
  NameList affectPeople(const Json::Value& listed) {
    NameList list;
    const auto affect = [&](const Json::Value& person) {
      const std::string address = readString(person, "quarid");
      notice_.affected.push_back(address);
      list.includesOwn |= isOwn(address);
      list.names.push_back(isOwn(address) ? kYou
                                          : displayName(address, readString(person, "nickName")));
    };
    if (!listed.isArray()) affect(body_);
    for (const Json::Value& person : elements(listed)) affect(person);
    return list;
  }

  void greeting() {
    const Json::Value config = parseJsonOrNull(event_.payload);
    // The payload holds "joinConfig" as a string that is JSON itself, hence the second parse.
    // Without a text in it, the notice keeps its default types and an empty list.
    const Json::Value joinConfig = parseJsonOrNull(readString(config, "joinConfig"));
    if (!member(joinConfig, "text").isString()) return;
    addName(readString(joinConfig, "text"));
    message_.chatType = ChatType::NGroup;
    message_.bodyType = BodyType::JoinGreeting;
  }

  void decision(bool approved) {
    addKey(approved ? "accepted_to_join_group" : "rejected_to_join_group");
    const std::string name = readString(body_, "nickName", event_.quarid);
    // For an approval, a name in the ext data wins over the nickname. A rejection uses the
    // nickname, with the address as its default.
    addPerson(event_.quarid, approved ? nameInExtData(body_, "memberExtData", name) : name);
    message_.chatType = ChatType::NGroup;
  }

  void plainInvitation() {
    affectMember();
    // An event that names an invitee is hidden but still reports that person in `affected`. It
    // adds no text either way.
    notice_.shown = notice_.affected.empty();
  }

  void invitation() {
    const Json::Value& listed = member(body_, "invitees");
    const NameList invitees = affectPeople(listed);
    // The second test can override the first: a D-group event without an array ends as DGroup. An
    // empty array in an event that is not of a D-group passes neither test and keeps the default
    // type.
    if (!listed.isArray()) message_.chatType = ChatType::NGroup;
    if (!elements(listed).empty() || event_.isOfDGroup()) message_.chatType = ChatType::DGroup;

    const bool byBarCode = readInt(body_, "type") == kInvitationByBarCode;
    addKey(byBarCode ? "xxx_invite_yyy_to_group_name_barcode" : "xxx_invite_yyy_to_group_name");
    // The two keys take their names in opposite order: invitees before the inviter for a bar code,
    // the inviter first otherwise.
    if (byBarCode) addList(invitees);
    addPerson(byKind("quarid", "from"),
              nameInExtData(body_, "inviteExtData", byKind("nickName", "from")));
    if (!byBarCode) addList(invitees);
  }

  void aboutMember(const char* key) {
    addKey(key);
    const std::string name = event_.hasPayload() ? readString(body_, "nickName") : event_.name;
    addPerson(event_.quarid, displayName(event_.quarid, name));
    // Any other event keeps the chat type that `emptyNotice` chose.
    if (event_.isOfDGroup()) message_.chatType = ChatType::DGroup;
  }

  void plainRemoval() {
    if (isOwn(event_.quarid)) {
      addKey("you_are_kicked_out_by_yyy");
      add(event_.adminName, true);
    } else {
      addKey("xxx_kicked_out_by_yyy");
      addName(event_.adminName);
      addName(event_.name.empty() ? addressUser(event_.quarid) : event_.name);
    }
    // Runs for both texts, so the account's own removal is listed in `affected` too.
    affectMember();
    message_.chatType = ChatType::Group;
  }

  // Needs no separate text for the account's own removal, since `addList` shows it as `kYou` among
  // the names.
  void removal() {
    addKey("xxx_kicked_out_by_yyy");
    const std::string remover = byKind("quarid", "from");
    addPerson(remover, displayName(remover, readString(body_, "adminName")));
    addList(affectPeople(member(body_, event_.isOfDGroup() ? "groupMember" : "members")));
    takeChatTypeOfCode();
  }

  void plainRename() {
    addName(event_.adminName);
    addName(event_.groupName);
  }

  void rename(const std::optional<std::string>& storedGroupName) {
    std::string newName = byKind("groupChatName", "appName");
    std::string adminName;
    // The ext data is consulted only for renames by others; an own rename keeps the name from the
    // body.
    if (!isOwn(event_.quarid)) {
      parseNameAndAdminName(readString(body_, "extData"), newName, adminName);
    }
    if (adminName.empty()) {
      adminName = displayName(byKind("quarid", "adminName"), readString(body_, "nickName"));
    }
    addPerson(event_.quarid, adminName);
    addName(newName);
    takeChatTypeOfCode();
    // An absent stored name differs from every name, so such a rename is shown. Stored "Team" and
    // new "Team" hide it.
    notice_.shown = storedGroupName != newName;
  }

  const GroupNotifyEvent& event_;
  const Json::Value& body_;
  GroupNotice& notice_;
  TMessage& message_;
  // Starts as an array, so that a notice without parts is written with an empty list and not with
  // null.
  Json::Value parts_{Json::arrayValue};
};

MessagePtr emptyNotice(const GroupNotifyEvent& event, bool offline) {
  // The prefix of the group address decides the default chat type, which the composer may replace
  // later.
  const bool isCGroup = event.groupQuarid.starts_with("c.");
  const auto message = std::make_shared<TMessage>();
  if (!event.packetId.empty()) message->msgId = event.packetId;
  message->sessionId = event.sessionId;
  message->from = event.groupQuarid;
  message->to = event.to;
  message->chatType = isCGroup ? ChatType::CGroup : ChatType::Group;
  message->msgType = MsgType::Notification;
  message->bodyType = BodyType::Notice;
  message->status = SendStatus::Sent;
  message->isOffline = offline;
  // A zero or negative event time would misplace the message, so the local clock stands in.
  message->timestamp = event.timestamp > 0 ? event.timestamp : nowMillis();
  return message;
}

}  // namespace

GroupNotice composeGroupNotice(const GroupNotifyEvent& event, bool offline,
                               const std::optional<std::string>& storedGroupName) {
  GroupNotice notice{.message = emptyNotice(event, offline)};
  NoticeComposer(event, notice).compose(storedGroupName);
  return notice;
}

// `fallback` is taken by value because the parser writes the name into it. The avatar host is
// parsed along with it and dropped.
std::string nameInExtData(const Json::Value& object, std::string_view key, std::string fallback) {
  std::string avatarHost;
  parseNameAndAvatarHost(readString(object, key), fallback, avatarHost);
  return fallback;
}

}  // namespace lvrx
