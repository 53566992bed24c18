#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "adapterbiz/connectivitywatcher.h"
#include "adapterbiz/cqzclientsdk.h"
#include "adapterbiz/eventsink.h"

namespace lvrx {

// The module's six functions, from text to text. Called on the JavaScript thread only.
class Bridge {
 public:
  // Never destroyed: the engine's threads post events until the process is gone.
  static Bridge& instance();

  // For "version" the version; for "event" the oldest event, or "" when there is none; for any
  // other text the answer to that command.
  std::string GetDataAction(const std::string& request);

  // The answer to that request never reached JavaScript. An event's receipt is then dropped.
  void answerNotHanded(const std::string& request);

  // The text, ": " and the number of calls before this one.
  std::string TestDataAction(const std::string& text);

  // Starts the engine. May be repeated after a failure, and does nothing after a success.
  std::string ClientInit(const std::optional<std::string>& configuration);

  // Carries out a scheduled reset of the folder, then answers whether it holds a key store.
  std::string VkmInitialized(const std::string& folder);

  // Schedules the deletion of the folder for the next VkmInitialized.
  std::string SystemReset(const std::string& folder);

  // "1" is online and anything else offline.
  std::string SetNetworkStatus(const std::string& status);

 private:
  Bridge();

  std::string nextEvent();

  EventSink events_;
  ConnectivityWatcher connectivity_;
  std::unique_ptr<IQZClientSDK> sdk_;  // Null until ClientInit has succeeded.
  uint64_t testCalls_ = 0;
};

}  // namespace lvrx
