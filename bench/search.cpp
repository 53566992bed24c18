// The part of search.js and volume.js that needs no module. Leaves the account "many@one.test"
// with 100,000 indexed messages in the folder that it is given (with "common" as a second argument,
// "few@one.test" with 10,000 and "many@one.test" with 50,000, every fourth saying "common"), then
// answers each line of standard input, a search text, with the time of a bare MATCH for it on the
// index of "many@one.test". With "long" it leaves "short@one.test" with ten texts and ten topics
// of 64 KiB and "long@one.test" with ten of 10 MiB, and ends.

#include <sqlite3.h>

#include <array>
#include <cstdlib>
#include <iostream>
#include <random>

#include "chat/db/tdbimpl.h"
#include "chat/ftsdb/qztoken.h"
#include "chat/ftsdb/tftshandle.h"
#include "chat/model/tmessage.h"
#include "chat/model/ttopic.h"
#include "support/report.h"
#include "support/tempdir.h"

namespace lvrx::bench {
namespace {

using sqlitedb::CSqliteDB;
using sqlitedb::CSqliteDBStatement;

constexpr char kMany[] = "many@one.test";
constexpr int kManyMessages = 100'000;

// An account whose messages are twelve random words each; one in 2,000 also says "needle", and
// with `commonEvery` one in that many says "common".
class History {
 public:
  History(const std::string& folder, const std::string& address, int length, int commonEvery = 0)
      : folder_(folder), address_(address), commonEvery_(commonEvery) {
    MessageList messages(length);
    std::ranges::generate(messages, [this] { return next(); });
    require(db_.saveMessageList(messages));
  }

  void buildIndex() {
    index_.emplace(address_, folder_, *db_.getChatDb(address_));
    index_->drain();
  }

  // A new message, and a change to it that replaces its index row.
  void indexOne() {
    const MessagePtr message = next();
    require(db_.saveMessage(message));
    index_->drain();
    message->status = SendStatus::Sent;
    require(db_.updateMessageStatus(message));
    index_->drain();
  }

 private:
  MessagePtr next() {
    constexpr int kWords = 12;
    constexpr int kPeers = 50;
    std::string text = ++count_ % 2000 == 0 ? "needle" : "";
    if (commonEvery_ > 0 && count_ % commonEvery_ == 0) text += " common";
    for (int word = 0; word < kWords; ++word) {
      text += ' ';
      for (auto letters = 2 + random_() % 6; letters > 0; --letters) {
        text += static_cast<char>('a' + random_() % 26);
      }
    }
    const std::string peer = "peer" + std::to_string(count_ % kPeers) + "@one.test";
    auto message =
        std::make_shared<TMessage>(address_, peer, ChatType::Single, R"({"text":")" + text + "\"}");
    message->bodyType = BodyType::Text;
    message->fillDefaults();
    return message;
  }

  LVRXDBImpl& db_ = LVRXDBImpl::getInstance();
  std::string folder_;
  std::string address_;
  int commonEvery_;
  std::mt19937 random_;
  int count_ = 0;
  std::optional<TFtsHandle> index_;
};

// The finished rows of `index` into a table like its own, in one transaction.
double timeBareInserts(CSqliteDB& index) {
  std::vector<std::array<std::string, 4>> rows;
  CSqliteDBStatement row(index, "select masterId, subId, cField, objData from Relation");
  while (row.step() == SQLITE_ROW) {
    rows.push_back({row.getText(0), row.getText(1), row.getText(2), row.getText(3)});
  }
  require(rows.size() == kManyMessages);
  CSqliteDBStatement schema(index, "select sql from sqlite_master where name = 'Relation'");
  require(schema.step() == SQLITE_ROW);

  const test::TempDir dir;
  CSqliteDB bare(dir.file("bare.sqlite"), "");
  require(registerQztoken(bare.getHandle()) && bare.execSql(schema.getText(0)));
  return microsecondsPerCall(1, 1, [&] {
    sqlitedb::Transaction transaction(bare);
    CSqliteDBStatement insert(bare,
                              "insert into Relation(masterId, subId, cField, objData, type,"
                              " field_ext1) values (?, ?, ?, ?, 2, '1')");
    for (const auto& texts : rows) {
      for (int parameter = 0; const std::string& text : texts) insert.bindText(++parameter, text);
      require(insert.step() == SQLITE_DONE);
      insert.reset();
    }
    require(transaction.commit());
  });
}

void answerWithMatchTimes(CSqliteDB& index) {
  for (std::string text; std::getline(std::cin, text);) {
    const double took = microsecondsPerCall(1, 1, [&] {
      CSqliteDBStatement match(index, {"select objData from Relation where cField MATCH ?", text});
      while (match.step() == SQLITE_ROW) require(!match.getBlob(0).empty());
    });
    std::printf("match %f\n", took);
    std::fflush(stdout);
  }
}

void openIndex(CSqliteDB& index, const std::string& folder) {
  index.open(folder + "/fts_" + kMany + ".sqlite", "");
  require(registerQztoken(index.getHandle()));
}

int runCommon(const std::string& folder) {
  constexpr int kCommonEvery = 4;
  LVRXDBImpl::getInstance().init(folder);
  History few(folder, "few@one.test", 10'000, kCommonEvery);
  History many(folder, kMany, 50'000, kCommonEvery);
  few.buildIndex();
  many.buildIndex();
  CSqliteDB index;
  openIndex(index, folder);
  answerWithMatchTimes(index);
  return EXIT_SUCCESS;
}

// `bytes` of random words, beginning with "needle".
std::string needleText(std::mt19937& random, size_t bytes) {
  std::string text = "needle";
  text.reserve(bytes + 8);
  while (text.size() < bytes) {
    text += ' ';
    for (auto letters = 2 + random() % 6; letters > 0; --letters) {
      text += static_cast<char>('a' + random() % 26);
    }
  }
  text.resize(bytes);
  return text;
}

constexpr int kTexts = 10;
constexpr char kStranger[] = "stranger@two.test";

// Ten texts of `bytes` each from a stranger to `address`, and ten topics from the stranger with a
// title and a text of that many bytes, all beginning with "needle", indexed.
void storeTexts(const std::string& folder, const std::string& address, size_t bytes) {
  std::mt19937 random;
  MessageList messages;
  TopicList topics;
  for (int count = 0; count < kTexts; ++count) {
    auto message = std::make_shared<TMessage>(address, kStranger, ChatType::Single,
                                              R"({"text":")" + needleText(random, bytes) + "\"}");
    message->bodyType = BodyType::Text;
    message->fillDefaults();
    messages.push_back(std::move(message));

    auto topic = std::make_shared<TTopic>();
    topic->sessionId = address + ":topic" + std::to_string(count);
    topic->myQuarid = address;
    topic->proposerQuarid = kStranger;
    topic->receiverQuarids = address;
    topic->title = needleText(random, bytes);
    topic->content = R"({"text":")" + needleText(random, bytes) + "\"}";
    topic->bodyType = BodyType::Text;
    topics.push_back(std::move(topic));
  }
  LVRXDBImpl& db = LVRXDBImpl::getInstance();
  require(db.saveMessageList(messages) && db.saveTopicList(topics));
  TFtsHandle(address, folder, *db.getChatDb(address)).drain();
}

// "short@one.test" with ten texts and ten topics of 64 KiB and "long@one.test" with ten of 10 MiB.
int runLong(const std::string& folder) {
  constexpr size_t kKiB = 1024;
  LVRXDBImpl::getInstance().init(folder);
  storeTexts(folder, "short@one.test", 64 * kKiB);
  storeTexts(folder, "long@one.test", 10 * kKiB * kKiB);
  return EXIT_SUCCESS;
}

int run(const std::string& folder) {
  LVRXDBImpl::getInstance().init(folder);
  History few(folder, "few@one.test", 1'000);
  History many(folder, kMany, kManyMessages);
  few.buildIndex();
  const double rebuild = microsecondsPerCall(1, 1, [&] { many.buildIndex(); });

  CSqliteDB index;
  openIndex(index, folder);
  Report report;
  report.add("search.rebuild", "us", rebuild, timeBareInserts(index), 5);
  compare(
      report, "search.index", 2, [&] { many.indexOne(); }, [&] { few.indexOne(); });
  answerWithMatchTimes(index);
  return report.exitCode();
}

}  // namespace
}  // namespace lvrx::bench

int main(int argc, char** argv) {
  if (argc == 3 && argv[2] == std::string_view("common")) return lvrx::bench::runCommon(argv[1]);
  if (argc == 3 && argv[2] == std::string_view("long")) return lvrx::bench::runLong(argv[1]);
  return argc == 2 ? lvrx::bench::run(argv[1]) : EXIT_FAILURE;
}
