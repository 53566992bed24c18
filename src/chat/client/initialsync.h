#pragma once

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

  // Blocks until the last report. The other gateways of the account follow in the background.
  void run() const;

 private:
  // The steps that pull events answer whether the pull completed.
  TError syncContacts() const;
  bool syncChat() const;
  bool pullEvents(const std::string& gateway, bool countsTaken) const;
  void syncSessionLists() const;
  void takeCountsOfListedSessions() const;
  TError syncOrganisation() const;
  // `fetchedFirst` were noted before the first gateway's pull began, and `pulled` says whether it
  // completed.
  void syncOtherGateways(const std::vector<std::string>& fetchedFirst, bool pulled) const;
  bool syncGatewaySessions(const std::string& gateway) const;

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
