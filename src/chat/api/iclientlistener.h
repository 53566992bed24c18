// What the client core reports: the state of the gateway connection and of the initial sync.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "common/terror.h"

namespace lvrx {

// Called on the callback queue, in the order in which things happened.
class TConnectionListener {
 public:
  virtual ~TConnectionListener() = default;

  virtual void onConnected(const std::string& address) = 0;
  virtual void onDisconnected(const std::string& address, const TError& error) = 0;
  // `lastInitialTime` is 0 for an account that has never completed an initial sync.
  virtual void onLoginResp(const std::string& quarid, int64_t lastInitialTime,
                           const TError& result) = 0;
  virtual void onLogoutResp(const std::string& quarid, const TError& result) = 0;
  virtual void onServerError(const std::string& address, const std::string& packetId,
                             const TError& error) = 0;
};

// The steps of the initial sync, in the order in which they report.
enum class SyncInfoType : int32_t {
  Contacts = 1,
  Chat = 4,
  SessionLists = 3,
  Organisation = 2,
  Complete = 5,
};

// The login type of the sync that follows a login. Only this one announces the session list after
// each step; any other number is the caller's own and is merely reported back.
inline constexpr int kLoginTypeDefault = 0;

using SyncProgress = std::function<void(const std::string& quarid, int loginType, SyncInfoType step,
                                        const TError& result)>;

// Called on the thread of the sync as each step ends.
class IInitialListener {
 public:
  virtual ~IInitialListener() = default;

  virtual void onSyncQuaridInfo(const std::string& quarid, int loginType, SyncInfoType step,
                                const TError& result) = 0;
};

}  // namespace lvrx
