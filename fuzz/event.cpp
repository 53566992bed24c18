// Events from the gateway, through the managers and the databases to what JavaScript is told. An
// input is an array of events in the notation of OfflineEngine::push().
#include "common/json.h"
#include "fuzz/engine/jsonmutator.h"
#include "fuzz/engine/offlineengine.h"
#include "fuzz/engine/seedfile.h"
#include "fuzz/support/target.h"

namespace lvrx::fuzz {
namespace {

constexpr const char* kPeers[] = {"bob$n@example.com", "g.old$n@example.com", "g.new$n@example.com",
                                  "d.team$n@example.com"};

constexpr char kSearch[] =
    R"({"funcID": "searchMsg", "param": {"quarid": "me@example.com", "searchTxt": "x$n"}})";

// What an event has stored meets other code when the app shows the conversation.
void readBack(OfflineEngine& engine, const std::string& peer) {
  Json::Value envelope;
  envelope["param"]["sessionId"] = "me@example.com:" + peer;
  envelope["param"]["pageSize"] = 10;
  for (const char* command : {"getSession", "getMessageList"}) {
    envelope["funcID"] = command;
    engine.execute(writeCompactJson(envelope));
  }
}

}  // namespace

Seeds setUp() {
  // From the first search on, whatever is stored goes into the full-text index too.
  OfflineEngine::instance().execute(kSearch);
  const Json::Value stories = readSeedFile("events.json");
  Seeds seeds;
  for (const Json::Value& story : stories) {
    teachMutator(story);
    seeds.push_back(writeCompactJson(story));
  }
  return seeds;
}

void run(std::string_view input) {
  const Json::Value events = parseJsonOrNull(input);
  if (events.empty()) return;
  OfflineEngine& engine = OfflineEngine::instance();
  engine.beginRound();
  for (const Json::Value& event : events) engine.push(event);
  engine.execute(kSearch);
  for (const char* peer : kPeers) {
    if (input.find(peer) != std::string_view::npos) readBack(engine, peer);
  }
}

}  // namespace lvrx::fuzz
