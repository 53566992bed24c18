// A session of 100,000 messages against one of 1,000, and a save against SQLite's bare insert.

#include <sqlite3.h>

#include "chat/db/tdbimpl.h"
#include "chat/model/seqid.h"
#include "chat/model/tsession.h"
#include "support/report.h"
#include "support/tempdir.h"

namespace lvrx::bench {
namespace {

constexpr int kPageSize = 20;

// An account with one session, in which every tenth message is a reply.
class History {
 public:
  // Stores the session before its messages. The list is filled front to back, so sequence ids rise
  // from 1 to `length`, and middle_ falls halfway: 50,000 of 100,000. That leaves far more than a
  // page of messages on either side of it.
  History(const std::string& address, int length)
      : address_(address), sessionId_(address + ":peer@example.com") {
    const auto session = std::make_shared<TSession>();
    session->sessionId = sessionId_;
    require(db_.getChatDb(address)->saveSessionList({session}, false));
    MessageList messages(length);
    std::ranges::generate(messages, [this] { return next(); });
    require(db_.saveMessageList(messages));
    middle_ = toLocalSeqId(length / 2);
  }

  // Every call makes the session longer. One comparison calls it 15 times 20 times, so "few" grows
  // from 1,000 to 1,300 messages during store.save, still far below "many".
  void save() { require(db_.saveMessage(next())); }

  // Insists on a full page, since a short one would be less work and make the time meaningless.
  void readPage() {
    MessageList page;
    db_.getMessagePage(sessionId_, middle_, kPageSize, page, true, false, "", false);
    require(page.size() == kPageSize);
  }

  void readLast() {
    MessagePtr last;
    require(db_.getLastMessage(sessionId_, last, false, "", false, false, true));
  }

  // The same row into the same table and indexes, through a statement that stays prepared.
  void insertBare() {
    // The first call also pays for preparing the statement. It is one sample of 20 in its turn, so
    // the median drops it.
    if (!insert_) prepareInsert();
    const MessagePtr message = next();
    // SQLITE_STATIC makes SQLite keep the pointers without copying, so `message` has to live until
    // the step is done. The next call binds all five parameters anew before it steps again.
    sqlite3_bind_text(insert_.get(), 1, sessionId_.c_str(), -1, SQLITE_STATIC);
    sqlite3_bind_text(insert_.get(), 2, message->msgId.c_str(), -1, SQLITE_STATIC);
    sqlite3_bind_int64(insert_.get(), 3, message->seqId);
    sqlite3_bind_int64(insert_.get(), 4, message->timestamp);
    sqlite3_bind_text(insert_.get(), 5, message->content.c_str(), -1, SQLITE_STATIC);
    require(sqlite3_step(insert_.get()) == SQLITE_DONE);
    // Without the reset, the binds of the next call would fail with SQLITE_MISUSE.
    sqlite3_reset(insert_.get());
  }

 private:
  MessagePtr next() {
    auto message = std::make_shared<TMessage>();
    message->sessionId = sessionId_;
    // One counter serves save() and insertBare(), so the rows of both get sequence ids that do not
    // repeat within the session.
    message->seqId = toLocalSeqId(++count_);
    message->timestamp = count_;
    message->bodyType = BodyType::Text;
    message->content.assign(200, 'x');
    if (count_ % 10 == 0) message->parentMsgId = "parent";
    return message;
  }

  void prepareInsert() {
    const std::string sql = "insert into " + TChatDb::messageTable(sessionId_) +
                            "(sessionId, msgId, seqId, timestamp, content) values (?, ?, ?, ?, ?)";
    sqlite3_stmt* statement = nullptr;
    // A failed prepare leaves a null statement, and the step in insertBare() then returns an error
    // that aborts the run.
    sqlite3_prepare_v2(db_.getDbHandle(address_), sql.c_str(), -1, &statement, nullptr);
    insert_.reset(statement);
  }

  LVRXDBImpl& db_ = LVRXDBImpl::getInstance();
  std::string address_;
  std::string sessionId_;
  int64_t count_ = 0;
  int64_t middle_ = 0;
  std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> insert_{nullptr, sqlite3_finalize};
};

int run() {
  const test::TempDir dir;
  // Must come before the histories, whose constructors already write to the database.
  LVRXDBImpl::getInstance().init(dir.path());
  History few("few@example.com", 1'000);
  History many("many@example.com", 100'000);

  Report report;
  compare(
      report, "store.page", 2, [&] { many.readPage(); }, [&] { few.readPage(); });
  compare(
      report, "store.last", 2, [&] { many.readLast(); }, [&] { few.readLast(); });
  compare(
      report, "store.save", 2, [&] { many.save(); }, [&] { few.save(); });
  compare(
      report, "store.save_vs_insert", 4, [&] { many.save(); }, [&] { many.insertBare(); });
  return report.exitCode();
}

}  // namespace
}  // namespace lvrx::bench

int main() { return lvrx::bench::run(); }
