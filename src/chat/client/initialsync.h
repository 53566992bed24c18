#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "chat/api/iclient.h"

namespace lvrx {

class TClientManagerImpl;

// One run of the steps that bring an account up to date with the service after a login. Only a
// failure to get the domain list stops it; the other steps do what they can.
class InitialSync {
 public:
  // `report` hears of each step as it ends.
  InitialSync(TClientManagerImpl& client, std::string quarid, int loginType, SyncProgress report)
      : client_(client),
        quarid_(std::move(quarid)),
        loginType_(loginType),
        report_(std::move(report)) {}

  // Blocks until the last report. The other gateways of the account follow in the background, and
  // so do the pulls again of what a pull left out; once those have brought it all, the last report
  // comes once more, with success.
  void run() const;

 private:
  // What the pulls of the sync left out, to be fetched again while the login lasts.
  struct Holes {
    std::vector<std::string> gateways;      // Whose pull did not complete.
    std::vector<std::string> fetchedFirst;  // Noted before the first gateway's pull began.
    uint64_t gaps = 0;                      // The account's, as the sync began.
    bool toldIncomplete = false;            // The last report said so.
    int attempt = 0;
  };

  // The steps that pull events answer whether the pull completed.
  TError syncContacts() const;
  bool syncChat(std::string& gateway) const;
  bool pullEvents(const std::string& gateway, bool countsTaken) const;
  void syncSessionLists() const;
  void takeCountsOfListedSessions() const;
  TError syncOrganisation() const;
  void syncOtherGateways(Holes holes) const;
  bool syncGatewaySessions(const std::string& gateway) const;
  // Pulls again at the gateways that left holes, after a pause that doubles with each attempt, and
  // reports the sync complete once none is left.
  void scheduleFill(Holes holes) const;
  void fillHoles(Holes holes) const;
  void endPulls(const Holes& holes) const;

  void reportComplete() const;
  void report(SyncInfoType step, const TError& result) const {
    report_(quarid_, loginType_, step, result);
  }
  void announceSessions() const;

  TClientManagerImpl& client_;
  const std::string quarid_;
  const int loginType_;
  const SyncProgress report_;
};

}  // namespace lvrx
