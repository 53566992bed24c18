// Topics as entries of the session list.

#include <algorithm>
#include <set>

#include "chat/db/tdbcard.h"
#include "chat/db/tdbcontact.h"
#include "chat/db/tdbtopic.h"
#include "chat/model/tcontact.h"
#include "chat/model/tsession.h"
#include "chat/model/ttopic.h"
#include "common/ids.h"
#include "common/text.h"

namespace lvrx {
namespace {

using sqlitedb::Sql;

std::vector<std::string> participantAddresses(const TTopic& topic) {
  std::vector<std::string> addresses{topic.proposerQuarid};
  for (const std::string& list : {topic.receiverQuarids, topic.ccQuarids}) {
    if (list.size() > 1) splitOnString(list, ",", addresses);
  }
  return addresses;
}

ContactPtr makeParticipant(TChatDb& db, const TTopic& topic, const std::string& address) {
  auto contact = std::make_shared<TContact>();
  contact->quarid = address;
  if (CardPtr card; address == topic.myQuarid && CardTable::queryDefaultCard(db, card)) {
    contact->name = card->name;
    contact->avatar = card->avatar;
  } else {
    contact->name = addressUser(address);
  }
  return contact;
}

ContactList getTopicContacts(TChatDb& db, const TTopic& topic) {
  const std::vector<std::string> addresses = participantAddresses(topic);
  ContactList contacts;
  if (!ContactTables::queryContacts(db, "where quarid in" + Sql::list(addresses), contacts)) {
    return {};
  }
  std::set<std::string> stored;
  for (const ContactPtr& contact : contacts) stored.insert(contact->quarid);
  for (const std::string& address : addresses) {
    if (!stored.contains(address)) contacts.push_back(makeParticipant(db, topic, address));
  }
  std::stable_partition(contacts.begin(), contacts.end(), [&](const ContactPtr& contact) {
    return contact->quarid == topic.proposerQuarid;
  });
  return contacts;
}

SessionPtr makeSession(TChatDb& db, const TTopic& topic) {
  auto session = std::make_shared<TSession>();
  session->sessionId = topic.sessionId;
  session->myQuarid = topic.myQuarid;
  session->chatType = ChatType::Topic;
  session->title = topic.title;
  session->lastMsgTime = topic.lastMsgTime != 0 ? topic.lastMsgTime : topic.createTime;
  session->unreadCount = topic.unreadReplyCount;
  session->status = topic.sessionStatus;
  session->draft = topic.draft;
  session->ext = topic.ext;
  session->topicParticipants = getTopicContacts(db, topic);
  return session;
}

}  // namespace

void TopicTable::getTopicsBySessionStatus(std::string_view myQuarid, SessionList& out,
                                          ArchiveStatus archiveFilter) {
  Sql query("select * from Topic where aliveStatus = ?", AliveStatus::Live);
  if (archiveFilter >= ArchiveStatus::Active) {
    query += {"and (sessionStatus & ? != 0) = ?", kStatusArchived,
              archiveFilter > ArchiveStatus::Active};
  }
  TChatDb& db = chatDb(myQuarid);
  TopicList topics;
  db.queryList(query, readTopicRow, topics);
  for (const TopicPtr& topic : topics) {
    out.push_back(makeSession(db, *topic));
    out.back()->talkerQuarid = sessionPeer(topic->sessionId);
  }
}

SessionPtr TopicTable::getTopicWithContacts(std::string_view sessionId) {
  TopicPtr topic;
  if (!getTopic(sessionId, topic)) return nullptr;
  SessionPtr session = makeSession(chatDbOfSession(sessionId), *topic);
  session->titlePinyin = topic->titlePinyin;
  return session;
}

}  // namespace lvrx
