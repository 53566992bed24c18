#pragma once

#include <chrono>

namespace lvrx {

// Every interval and limit of a session.
struct SessionTimings {
  using Duration = std::chrono::milliseconds;
  using Seconds = std::chrono::seconds;

  Duration connect = Seconds(10);       // One TCP connect.
  Duration sendStall = Seconds(15);     // A write of which the peer takes nothing.
  Duration receive = Seconds(3);        // One pass of the receive thread.
  Duration pingInterval = Seconds(31);  // From one ping to the next, at least.
  Duration outcome = Seconds(30);       // A caller's wait for a connection or a running login.
  Duration loginReply = Seconds(30);
  Duration logoutReply = Seconds(5);
  Duration controlReplyHold{100};     // Before a login's or logout's reply is passed on.
  Duration shortReply = Seconds(30);  // How long a short session outlives its request.
  Duration shortRoom = Seconds(30);   // The wait for a free place among the short sessions.
};

}  // namespace lvrx
