#pragma once

#include <json/json.h>

#include <string>
#include <string_view>

#include "adapterbiz/cqzclientsdk.h"

namespace lvrx::fuzz {

// The whole engine with one account, "me@example.com", and no network: what it asks of a server
// fails at once. Its databases last as long as the process, so each input gets a round of its own,
// whose number replaces "$n" in addresses and ids.
class OfflineEngine final : private IEventSink {
 public:
  static OfflineEngine& instance();

  // Stores the groups "g.old$n@example.com", "g.new$n@example.com" and "d.team$n@example.com".
  void beginRound();

  // Delivers an event as the gateway's push; the member "header" is the packet's extra data. An
  // object with one of these members stands for a text made from that member's value:
  //   "$text"     its JSON
  //   "$frame"    a frame around it in base64, from the event's "from"
  //   "$sealed"   an envelope for the account
  //   "$grouped"  its encryption with the groups' key
  void push(const Json::Value& event);

  std::string execute(std::string_view envelope);

 private:
  OfflineEngine();

  void OnEvent(const std::string& event) override;

  std::string numbered(std::string_view text) const;
  Json::Value expand(Json::Value value, const std::string& sender) const;

  CQZClientSDK sdk_;
  std::string publicKey_;
  int round_ = 0;
};

}  // namespace lvrx::fuzz
