#include <limits>

#include "chat/db/messagefilter.h"
#include "chat/db/tdbmessage.h"
#include "tlog/log.h"

namespace lvrx {
namespace {

using sqlitedb::Sql;

constexpr int kSearchLimit = 100;

constexpr std::string_view kBuiltInFormats[] = {
    "application/pdf",
    "application/msword",
    "application/vnd.openxmlformats-officedocument.wordprocessingml.document",
    "application/vnd.ms-excel",
    "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet",
    "application/vnd.ms-powerpoint",
    "application/vnd.openxmlformats-officedocument.presentationml.presentation",
    "application/x-iwork-pages-sffpages",
    "application/x-iwork-numbers-sffnumbers",
    "application/x-iwork-keynote-sffkey",
    "text/plain",
    "video/quicktime",
    "video/mp4",
    "video/3gpp",
};

Sql newestFirst(int limit) { return {"order by seqId desc, timestamp desc limit ?", limit}; }

Sql beyond(int64_t seqId, bool older) { return {older ? "seqId < ?" : "seqId > ?", seqId}; }

Sql nearestFirst(bool older) { return older ? "order by seqId desc" : "order by seqId"; }

}  // namespace

bool MessageTables::getMessagePage(std::string_view sessionId, int64_t seqId, int limit,
                                   MessageList& out, bool older, bool includeAll,
                                   std::string_view parentId, bool withMentions) {
  if (older && seqId == 0) seqId = std::numeric_limits<int64_t>::max();
  MessageFilter filter(sessionId);
  filter.where(beyond(seqId, older)).liveUnless(includeAll).under(parentId).mentions(withMentions);
  return chatDbOfSession(sessionId).queryMessageList(
      filter.rows(nearestFirst(older) + Sql("limit ?", limit)), out);
}

bool MessageTables::getMessagesBeyond(std::string_view sessionId, std::string_view msgId, int count,
                                      bool older, std::string_view parentId, bool withMentions,
                                      MessageList& out) {
  MessageFilter filter(sessionId);
  filter.beyond(msgId, older).live().under(parentId).mentions(withMentions);
  MessageList page;
  int counted = 0;
  const auto take = [&](const sqlitedb::Row& row) {
    page.push_back(TChatDb::readMessageRow(row));
    if (page.back()->bodyType != BodyType::Notice) ++counted;
    return counted != count;
  };
  const Sql order = Sql("order by") + (older ? kPageOrderNewestFirst : kPageOrder);
  if (!chatDbOfSession(sessionId).forEachRowWhile(filter.rows(order), take)) return false;

  if (older) std::ranges::reverse(page);
  out.insert(older ? out.begin() : out.end(), page.begin(), page.end());
  return true;
}

bool MessageTables::getMessagesBeforeSeqId(std::string_view sessionId, int64_t seqId, int limit,
                                           MessageList& out, bool includeAll,
                                           std::string_view parentId) {
  TChatDb& db = chatDbOfSession(sessionId);
  if (seqId <= 0) return db.getHandle() != nullptr;
  MessageFilter filter(sessionId);
  filter.where({"seqId < ?", seqId}).liveUnless(includeAll).under(parentId);
  return db.queryMessageList(filter.rows(newestFirst(limit)), out);
}

bool MessageTables::getMessagesInSeqRange(std::string_view sessionId, int64_t lowest,
                                          int64_t highest, MessageList& out, bool includeAll,
                                          std::string_view parentId) {
  MessageFilter filter(sessionId);
  filter.where({"seqId between ? and ?", lowest, highest}).liveUnless(includeAll).under(parentId);
  return chatDbOfSession(sessionId).queryMessageList(filter.rows("order by seqId desc"), out);
}

bool MessageTables::getMessagesByBodyType(std::string_view sessionId, BodyType bodyType,
                                          std::string_view anchorMsgId, std::string_view parentId,
                                          bool withMentions, int limit, MessageList& out) {
  TChatDb& db = chatDbOfSession(sessionId);
  const MessagePtr bound = anchorMsgId.empty()
                               ? db.getNewestMessage(sessionId, /*includeNotices=*/false)
                               : db.getMessage(sessionId, anchorMsgId);
  if (!bound) return false;
  MessageFilter filter(sessionId);
  if (anchorMsgId.empty()) {
    filter.where({"seqId <= ?", bound->seqId});
  } else {
    filter.beyond(anchorMsgId, /*older=*/true);
  }
  filter.ofType(bodyType).live().under(parentId).mentions(withMentions);
  return db.queryMessageList(
      filter.rows(Sql("order by") + kPageOrderNewestFirst + Sql("limit ?", limit)), out);
}

bool MessageTables::getMessagesOfBodyType(std::string_view sessionId, BodyType bodyType,
                                          MessageList& out) {
  return chatDbOfSession(sessionId).queryMessageList(
      MessageFilter(sessionId).live().ofType(bodyType).rows(), out);
}

void MessageTables::getBodyType7Messages(std::string_view sessionId, int64_t seqId, int64_t time,
                                         MessageList& out) {
  MessageFilter filter(sessionId);
  filter.live().topLevel().mentions(false).ofType(BodyType::Notice);
  // The "+" keeps SQLite on the time index: the time is what makes the range short.
  filter.where({"+seqId < ? and timestamp >= ?", seqId, time});
  chatDbOfSession(sessionId).queryMessageList(filter.rows("order by +seqId"), out);
}

bool MessageTables::getFileMessages(std::string_view sessionId, BodyType bodyType,
                                    const std::vector<std::string>& formats, MessageList& out) {
  MessageFilter filter(sessionId);
  filter.live().ofType(bodyType).where(formats.empty()
                                           ? "fileFormat not in" + Sql::list(kBuiltInFormats)
                                           : "fileFormat in" + Sql::list(formats));
  return chatDbOfSession(sessionId).queryMessageList(filter.rows("order by timestamp desc"), out);
}

void MessageTables::searchMessage(std::string_view sessionId, std::string_view keyword,
                                  MessageList& out) {
  MessageFilter filter(sessionId);
  filter.live().ofType(BodyType::Text).where("content" + sqlitedb::likeContaining(keyword));
  chatDbOfSession(sessionId).queryMessageList(filter.rows(newestFirst(kSearchLimit)), out);
  LOG_INFO << "searchMessage====finished, messages.size:" << out.size();
}

}  // namespace lvrx
