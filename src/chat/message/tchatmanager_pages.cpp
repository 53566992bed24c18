// Pages of a session, of a reply thread or of a list of mentions.
#include <algorithm>
#include <limits>

#include "chat/db/tdbimpl.h"
#include "chat/message/chatrequests.h"
#include "chat/message/messagestore.h"
#include "chat/message/tchatmanager.h"
#include "chat/model/clientconfig.h"
#include "chat/model/seqid.h"
#include "chat/session/sessionchanges.h"
#include "chat/session/tsessionmanager.h"
#include "common/clock.h"
#include "tlog/log.h"

namespace lvrx {
namespace {

// Leaves room for the one more message that shows whether the view goes on.
constexpr int kMaxPageSize = std::numeric_limits<int>::max() - 1;

bool canHaveReplies(const MessagePtr& message) {
  return message->bodyType < BodyType::Command && message->bodyType != BodyType::Mail;
}

// The checkpoints that would lie between the base and the far end of the `stored` page.
std::vector<int64_t> readCheckpoints(const ServerPageQuery& view, int64_t base,
                                     const MessageList& stored) {
  int64_t lowest = base;
  int64_t highest = base;
  if (!view.older) {
    highest = stored.empty() ? base + view.pageSize : seqIdOf(*stored.back());
  } else {
    const int64_t first = stored.empty() ? base : seqIdOf(*stored.front());
    const bool isShort = base - first < toLocalSeqId(view.pageSize);
    lowest = isShort ? 0 : first;
  }
  std::vector<int64_t> checkpoints;
  LVRXDBImpl::getInstance().getCheckpointSeqIds(view.sessionId, lowest, highest, view.parentMsgId,
                                                view.mentions, checkpoints);
  return checkpoints;
}

// The page next to `base` of what was `fetched` and what is `stored` beyond it. Of two with the
// same id the fetched one counts: it may know of a revoke that the stored copy does not.
MessagePage cutPage(const MessagePageQuery& query, const TMessage& base, const MessageList& fetched,
                    const MessageList& stored) {
  MessagePage page;
  std::set<std::string_view> taken;
  const auto take = [&](const MessagePtr& message, bool isBeyond) {
    const bool belongs = message->msgId == base.msgId ? query.baseMsgId.empty() : isBeyond;
    if (belongs && isListed(*message) && taken.insert(message->msgId).second) {
      page.messages.push_back(message);
    }
  };
  // The server numbers its messages apart; stored ones may share the base's number.
  for (const MessagePtr& message : fetched) {
    take(message,
         query.older ? seqIdOf(*message) < seqIdOf(base) : seqIdOf(*message) > seqIdOf(base));
  }
  for (const MessagePtr& message : stored) take(message, /*isBeyond=*/true);
  MessageList& messages = page.messages;
  sortMessagesBySeqId(messages);
  page.hasMore = std::ssize(messages) > query.pageSize;
  if (page.hasMore && query.older) {
    messages.erase(messages.begin(), messages.end() - query.pageSize);
  } else if (page.hasMore) {
    messages.resize(query.pageSize);
  }
  return page;
}

}  // namespace

MessagePage TChatManagerImpl::getMessageList(const MessagePageQuery& query) {
  return loadMessageList(query, /*replyCountsLater=*/false);
}

MessagePage TChatManagerImpl::getMessageListWithAsyncReplyCount(const MessagePageQuery& query) {
  return loadMessageList(query, /*replyCountsLater=*/true);
}

MessagePage TChatManagerImpl::getReplyList(const MessagePageQuery& query,
                                           const std::string& parentMsgId) {
  failStaleSends(query.sessionId);
  return innerGetMessageList(query, parentMsgId, TSessionManager::findSession(query.sessionId));
}

MessagePage TChatManagerImpl::loadMessageList(const MessagePageQuery& query,
                                              bool replyCountsLater) {
  failStaleSends(query.sessionId);
  const SessionPtr session = TSessionManager::findSession(query.sessionId);
  // The first page of mentions is where the user reads them; the server does not learn of that,
  // so its count would bring back what this page clears.
  const bool readsMentions = query.mentions && query.baseMsgId.empty();
  const bool isGroup =
      session && (isCGroup(session->chatType) || session->chatType == ChatType::NGroup);
  if (isGroup && !readsMentions) {
    client_.postMessageTask(
        trace_task([this, id = query.sessionId] { syncGroupAtMsgCountFromServer(id); }));
  }

  MessagePage page = innerGetMessageList(query, /*parentMsgId=*/{}, session);
  refreshReplyCounts(query, page.messages, replyCountsLater);
  if (session && readsMentions) markMentionsRead(query.sessionId);
  if (query.baseMsgId.empty() && !query.mentions) {
    reanchorNotices(query.sessionId, page.messages);
    if (session && session->lastSyncTime < loginTimestamp_) refreshSessionLater(*session, query);
  }
  return page;
}

MessagePage TChatManagerImpl::innerGetMessageList(const MessagePageQuery& query,
                                                  const std::string& parentMsgId,
                                                  const SessionPtr& session) {
  const std::string& sessionId = query.sessionId;
  if (sessionId.empty() || query.pageSize < 1) {
    LOG_INFO << "innerGetMessageList sessionId:" << sessionId << " pageSize:" << query.pageSize;
    return {};
  }
  ServerPageQuery view{.sessionId = sessionId,
                       .chatType = session ? session->chatType : ChatType::Single,
                       .parentMsgId = parentMsgId,
                       .mentions = query.mentions,
                       .older = query.older,
                       .pageSize = std::min(query.pageSize, kMaxPageSize) + 1,
                       .timeout = kShortTimeout};
  const MessagePtr base = findPageBase(view, query.baseMsgId);
  if (!base) {
    LOG_ERROR << sessionId << " failed to getMessage from DB " << query.baseMsgId;
    return {};
  }

  MessageList stored;
  db_.getMessagesBeyond(sessionId, base->msgId, view.pageSize, view.older, parentMsgId,
                        view.mentions, stored);
  if (query.baseMsgId.empty() && isListed(*base)) stored.push_back(base);

  MessageList fetched;
  view.seq = toServerSeqId(seqIdOf(*base));
  view.timeout = client_.getClientConfig().getRequestTimeout();
  syncFromServer(readCheckpoints(view, seqIdOf(*base), stored), stored, view, fetched);

  MessagePage page = cutPage(query, *base, fetched, stored);
  LOG_INFO << "=== innerGetMessageList count " << sessionId << " inputSeqId:" << base->seqId
           << " firstSeqId:" << (page.messages.empty() ? 0 : page.messages.front()->seqId)
           << " pageSize:" << query.pageSize << " has more message : " << page.hasMore;
  return page;
}

MessagePtr TChatManagerImpl::findPageBase(const ServerPageQuery& view,
                                          const std::string& baseMsgId) {
  const auto highest = [&](bool includeNotices) {
    return findHighestMessage(view.sessionId, view.parentMsgId, view.mentions, includeNotices);
  };
  // The session list keeps only the main view's newest end up to date.
  const bool isMainView = view.parentMsgId.empty() && !view.mentions;
  if ((baseMsgId.empty() && !isMainView) || !highest(/*includeNotices=*/false)) {
    MessageList fetched;
    syncSessionMessages(view, fetched);
  }
  return baseMsgId.empty() ? highest(/*includeNotices=*/true)
                           : findStoredMessage(view.sessionId, baseMsgId);
}

void TChatManagerImpl::refreshReplyCounts(const MessagePageQuery& query, MessageList& messages,
                                          bool later) {
  if (std::ranges::none_of(messages, canHaveReplies)) return;
  if (!later) {
    syncMsgReplyCount(query.sessionId, messages, query.mentions, /*notify=*/false);
    return;
  }
  // The task changes its records while the caller reads the page's.
  MessageList copies;
  for (const MessagePtr& message : messages) copies.push_back(std::make_shared<TMessage>(*message));
  client_.postMessageTask(trace_task([this, query, copies] {
    MessageList counted = copies;
    syncMsgReplyCount(query.sessionId, counted, query.mentions, /*notify=*/true);
  }));
}

// A notice is numbered behind what was stored when it was made. Older messages that arrived since
// then belong in front of it.
void TChatManagerImpl::reanchorNotices(const std::string& sessionId, MessageList& messages) {
  const auto found =
      std::find_if(messages.rbegin(), messages.rend(),
                   [](const MessagePtr& message) { return message->bodyType != BodyType::Notice; });
  if (found == messages.rend()) return;
  const MessagePtr anchor = *found;

  MessageList notices;
  db_.getBodyType7Messages(sessionId, seqIdOf(*anchor), anchor->timestamp, notices);
  if (notices.empty()) return;
  for (const MessagePtr& notice : notices) {
    notice->seqId = anchor->seqId + std::max<uint64_t>(1, notice->seqId % kSeqIdStep);
    std::erase_if(messages, [&](const MessagePtr& old) { return old->msgId == notice->msgId; });
    messages.push_back(notice);
  }
  sortMessagesBySeqId(messages);
  db_.updateMessageListColumns(notices, {MessageColumn::SeqId});
  if (const SessionPtr session = TSessionManager::findSession(sessionId)) {
    listeners_.postAside (&IChatListener::onSyncSession)(session);
  }
}

void TChatManagerImpl::refreshSessionLater(const TSession& session, const MessagePageQuery& query) {
  const ServerPageQuery newest{.sessionId = session.sessionId,
                               .chatType = session.chatType,
                               .older = query.older,
                               .pageSize = query.pageSize,
                               .timeout = kShortTimeout,
                               .tenureMark = GroupTenure::instance().mark()};
  // What the page brings is announced as it is stored.
  client_.postMessageTask(trace_task([this, newest] {
    MessageList page;
    if (!syncSessionMessages(newest, page).isSuccess()) return;
    if (const SessionPtr synced = TSessionManager::findSession(newest.sessionId)) {
      setParams(*synced, {.lastSyncTime = nowMillis()});
    }
  }));
}

}  // namespace lvrx
