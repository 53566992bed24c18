// Command envelopes, whose parameters often repeat what a stranger wrote.
#include "adapterbiz/command.h"

#include <algorithm>

#include "adapterbiz/params.h"
#include "common/json.h"
#include "fuzz/engine/jsonmutator.h"
#include "fuzz/engine/offlineengine.h"
#include "fuzz/engine/seedfile.h"
#include "fuzz/support/target.h"

namespace lvrx::fuzz {
namespace {

// Commands that start so use whatever file, program or host they are told to, or take away the
// engine or its keys.
constexpr std::string_view kNeverRun[] = {
    "aesDecryptFile",       "aesEncryptFile",   "backupVkm",       "deacctiveQuarid", "download",
    "exitProcess",          "getClipboard",     "getMediaInfo",    "resetLoginKey",   "restoreVkm",
    "setLvrxEncryptMethod", "setNetworkStatus", "sha256Withfile",  "syncOuterEmail",  "systemReset",
    "uploadFile",           "uploadImg",        "vcardCreateFrom", "vkmGetBackFile",
};

bool mayRun(std::string_view name) {
  return std::ranges::none_of(kNeverRun, [&](auto start) { return name.starts_with(start); });
}

// Gives the commands some messages, a group member, a topic and a contact to work on.
void furnish(OfflineEngine& engine) {
  static const Json::Value stories = readSeedFile("events.json");
  engine.beginRound();
  for (const char* story : {"message", "mention", "topic", "contact"}) {
    engine.push(stories[story][0]);
  }
}

}  // namespace

Seeds setUp() {
  OfflineEngine::instance();
  const Json::Value file = readSeedFile("parameters.json");
  teachMutator(file);
  Json::Value envelope;
  envelope["param"] = file["usual"];
  Seeds seeds;
  for (const std::string_view name : commandNames) {
    envelope["funcID"] = std::string(name);
    if (mayRun(name)) seeds.push_back(writeCompactJson(envelope));
  }
  return seeds;
}

void run(std::string_view input) {
  const std::optional<Params> envelope = Params::parse(std::string(input));
  if (!envelope || !mayRun(envelope->getStringParam("funcID"))) return;
  OfflineEngine& engine = OfflineEngine::instance();
  furnish(engine);
  engine.execute(input);
}

}  // namespace lvrx::fuzz
