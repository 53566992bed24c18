// The sender's frame, which a message event carries as base64url text under "message".
//
// Decrypting it takes about as long as all else that is done with a message, and is the one step
// that need not keep the order of arrival. So it can be done while the event waits for its turn.
#pragma once

#include <json/forwards.h>

#include <memory>
#include <string>

#include "connect/qzlvrxheader.h"

namespace lvrx {

class CarriedFrame;
class TaskQueue;

// Whether the frame of the event that came under `header` holds a packet from another domain and no
// message. That packet is handled under the same header, but its sender wrote it, not the gateway.
bool isRelayed(const QZLVRXHeader& header);

// As TLinkManager::parsePacket. Takes what openAhead has made, if anything, and shares its plain
// text rather than copying it: a message may be tens of megabytes.
bool openCarriedFrame(const Json::Value& event, QZLVRXHeader& header,
                      std::shared_ptr<const std::string>& payload);

// The same for the frame that a D-group's or an N-group's event carries under "packet". Its text is
// read in place, and emptied where a FrameTextRelease allows.
bool openPacketMember(const Json::Value& event, QZLVRXHeader& header, std::string& payload);

// The text of the member `key` of `event`, as readString gives it. Where a FrameTextRelease allows,
// the member is emptied once it is read, so that the text is not held twice while it is worked on.
std::string takeFrameText(const Json::Value& event, std::string_view key);

// While it lives, opening the frame of `event` on this thread also empties the frame's text, which
// nothing reads again: a huge text would otherwise be held both as text and as bytes for as long
// as its event is handled. Only for the one holder of an event whose frame is not opened ahead.
class FrameTextRelease {
 public:
  explicit FrameTextRelease(Json::Value& event);
  ~FrameTextRelease();
  FrameTextRelease(const FrameTextRelease&) = delete;
  FrameTextRelease& operator=(const FrameTextRelease&) = delete;

 private:
  Json::Value* const earlier_;
};

// Starts to open the frame of `*event` on `queue`; `event` is kept alive for as long as the
// result is, and so is the plain text. Null for an event without a frame.
std::shared_ptr<CarriedFrame> openAhead(std::shared_ptr<const Json::Value> event, TaskQueue& queue);

}  // namespace lvrx
