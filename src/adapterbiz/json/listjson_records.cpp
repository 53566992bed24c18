// The list answers of stored records, a converter for each kind.

#include <algorithm>
#include <numeric>

#include "adapterbiz/json/chatjson.h"
#include "adapterbiz/json/contactjson.h"
#include "adapterbiz/json/groupjson.h"
#include "adapterbiz/json/listjson.h"
#include "adapterbiz/json/resultjson.h"
#include "adapterbiz/json/vcardjson.h"
#include "chat/model/leadingpart.h"
#include "chat/model/member.h"
#include "chat/model/tconfig.h"
#include "chat/model/tcontact.h"
#include "chat/model/tgroup.h"
#include "chat/model/tmessage.h"

namespace lvrx {
namespace {

// Converts a record just before it is added, so those after the first that does not fit are never
// converted. The loop needs no flag for the cut: finish() learns it from the answer's own budget.
template <typename Records, typename Convert>
std::string listAnswer(const TError& error, const char* key, const Records& records,
                       Convert convert) {
  StyledListAnswer answer(errorToJsonValue(error), key);
  for (const auto& record : records) {
    if (!answer.add(convert(*record))) break;
  }
  return std::move(answer).finish();
}

// Takes the full session record and drops two members from it, so a member newly added to
// sessionToJsonValue() shows up in the list too unless it is removed here.
Json::Value listedSession(const TSession& session) {
  Json::Value object = sessionToJsonValue(session);
  object.removeMember("interactType");
  object.removeMember("isAdmin");
  return object;
}

// Gives the members in the order of their names. Their text values can be views, so the result is
// to be used while `message` is alive.
ListedMessage listedMessage(const TMessage& message) {
  const ListedMessage members = unsortedListedMessage(message);
  // Worked out from the first message and kept for all later ones, which holds as long as
  // unsortedListedMessage() puts the same names in the same places for every message. Names "to",
  // "ext", "from" would give the order 1, 2, 0.
  static const auto kOrder = [&] {
    std::array<size_t, std::tuple_size_v<ListedMessage>> order;
    std::iota(order.begin(), order.end(), 0);
    std::ranges::sort(order, {}, [&](size_t index) { return members[index].name; });
    return order;
  }();
  ListedMessage sorted;
  std::ranges::transform(kOrder, sorted.begin(), [&](size_t index) { return members[index]; });
  return sorted;
}

Json::Value listedGroup(const TGroup& group) {
  Json::Value object = commonGroupMembers(group);
  object["creatorVCard"] = leadingVCard(group.creatorCard);
  return object;
}

// The vCard's members are written over the common ones. A text that does not parse leaves the
// common ones as they are.
Json::Value listedCard(const TCard& card) {
  Json::Value object = commonCardMembers(card);
  cardVCardToJson(leadingVCard(card.content), object);
  return object;
}

Json::Value listedConfig(const TConfig& entry) {
  return jsonObject({{"iKey", entry.iKey}, {"iValue", entry.iValue}});
}

// The role is told as a boolean, true for Admin alone, while the status goes out as its number.
// The names are not those that jsonToMember() reads: here "memberQuarid" and "cardContent", there
// "quarid" and "vCard".
Json::Value listedMember(const Member& member) {
  return jsonObject({
      {"amIadmin", member.amIadmin == MemberRole::Admin},
      {"cardContent", leadingVCard(member.cardContent)},
      {"ext", leadingPart(member.ext)},
      {"groupQuarid", member.groupQuarid},
      {"memberName", leadingPart(member.memberName)},
      {"memberNamePinYin", leadingPart(member.memberNamePinYin)},
      {"memberQuarid", member.memberQuarid},
      {"searchAbleContent", leadingPart(member.searchAbleContent)},
      {"status", toNumber(member.status)},
  });
}

}  // namespace

std::string sessionListToJson(const TError& error, const SessionList& sessions) {
  return listAnswer(error, "sessions", sessions, listedSession);
}

// Has a loop of its own rather than listAnswer(), since it hands over flat members instead of a
// JSON tree and reserves room for the rest.
std::string messageListToJson(const TError& error, const MessageList& messages) {
  StyledListAnswer answer(errorToJsonValue(error), "messages");
  for (const MessagePtr& message : messages) {
    // The members need a name here: add() takes a span of elements it may reorder, which cannot be
    // made from a temporary array.
    if (auto members = listedMessage(*message); !answer.add(members)) break;
    // The first record's size serves as the estimate for the others: with 500 messages, room for
    // 499 more is asked for once the first is in. A first record that does not fit leaves the loop
    // before this.
    if (message == messages.front()) answer.expect(messages.size() - 1);
  }
  return std::move(answer).finish();
}

std::string groupListToJson(const TError& error, const GroupList& groups) {
  return listAnswer(error, "groups", groups, listedGroup);
}

std::string contactListToJson(const TError& error, const ContactList& contacts) {
  return listAnswer(error, "contacts", contacts, contactToJsonValue);
}

std::string cardListToJson(const TError& error, const CardList& cards) {
  return listAnswer(error, "cards", cards, listedCard);
}

std::string domainListToJson(const TError& error, const DomainList& domains) {
  return listAnswer(error, "domains", domains, domainToJsonValue);
}

std::string configListToJson(const TError& error, const ConfigList& entries) {
  return listAnswer(error, "data", entries, listedConfig);
}

std::string groupMemberListToJson(const TError& error, const MemberList& members) {
  return listAnswer(error, "groupMembers", members, listedMember);
}

}  // namespace lvrx
