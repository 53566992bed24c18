#include "connect/tlvrxchannel.h"

#include <algorithm>
#include <mutex>
#include <string_view>
#include <utility>
#include <vector>

#include "common/encoding.h"
#include "common/json.h"
#include "common/task/trace.h"
#include "common/text.h"
#include "connect/packetsecurity.h"
#include "connect/pendingreply.h"
#include "connect/tlinkmanager.h"
#include "tlog/log.h"

namespace lvrx {
namespace {

constexpr uint16_t kChannelCommandSpace = 11;

}  // namespace

// Calls the listeners under its lock, so a removed listener is not called after its removal.
class ILvrxChannelListenerHelper : public ILvrxChannelListener {
 public:
  void add(std::shared_ptr<ILvrxChannelListener> listener) {
    std::lock_guard lock(mutex_);
    if (listener && std::ranges::count(listeners_, listener) == 0) {
      listeners_.push_back(std::move(listener));
    }
  }

  void remove(const std::shared_ptr<ILvrxChannelListener>& listener) {
    std::lock_guard lock(mutex_);
    std::erase(listeners_, listener);
  }

  void messageRecv(const QZLVRXHeader& header, const std::string& payload) override {
    std::lock_guard lock(mutex_);
    const auto listeners = listeners_;  // They may change the list.
    for (const auto& listener : listeners) listener->messageRecv(header, payload);
  }

 private:
  std::recursive_mutex mutex_;
  std::vector<std::shared_ptr<ILvrxChannelListener>> listeners_;
};

bool hasChannelMarker(const QZLVRXHeader& header) { return contains(header.extraData, "D000"); }

TLvrxChannelImpl::TLvrxChannelImpl(IRequestHost& host)
    : host_(host), listenerHelper_(std::make_shared<ILvrxChannelListenerHelper>()) {}

TError TLvrxChannelImpl::sendLvrxReq(QZLVRXHeader& header, const std::string& request,
                                     std::string& reply) {
  LOG_INFO << "TChatManagerImpl::sendLvrxReq qurid:" << header.sender
           << " url:" << header.targetAddress;
  if (!header.receiver.empty() && header.targetAddress.empty()) {
    checkTargetLink(host_, header.receiver, header.targetAddress);  // Without one the send fails.
  }

  PendingReply pending(host_, header);
  if (TError error = TLinkManager::getInstance().sendMessage(header, request, true, true);
      !error.isSuccess()) {
    LOG_ERROR << ", failed to sendMessage. error: " << error;
    return error;
  }
  std::string received;
  if (TError error = pending.wait(received, host_.getDefaultTimeout()); !error.isSuccess()) {
    return error;
  }

  // The reply's own header is gone by now; a reply that was not encrypted stays as it is.
  header.encryptType = kEncryptForSender;
  decodePayload(header, received, reply);
  Json::Value json;
  TError result = parseJson(reply, json);
  if (!result.isSuccess()) {
    LOG_ERROR << "TContactManagerImpl::sendLvrxReq parse json failed. error: " << result;
  }
  return result;
}

void TLvrxChannelImpl::addListener(std::shared_ptr<ILvrxChannelListener> listener) {
  listenerHelper_->add(std::move(listener));
}

void TLvrxChannelImpl::removeListener(const std::shared_ptr<ILvrxChannelListener>& listener) {
  listenerHelper_->remove(listener);
}

void TLvrxChannelImpl::messageRecv(const QZLVRXHeader& header, const std::string& payload) {
  if (header.commandSpace != kChannelCommandSpace && !hasChannelMarker(header)) return;
  Json::Value packet;
  if (!parseJson(payload, packet).isSuccess()) return;

  QZLVRXHeader carriedHeader;
  std::string carried;
  // The frame's text is decoded where it lies, and each form goes once the next exists: a packet
  // can carry tens of megabytes.
  const std::string_view text = readStringView(packet, "packet");
  if (!TLinkManager::parsePacket(
          text.empty() ? base64UrlDecode(readString(packet, "packet")) : base64UrlDecode(text),
          carriedHeader, carried)) {
    LOG_INFO << "lvrx failed to parsePacket";
    return;
  }
  packet["packet"] = Json::Value();
  packet["packet"] = std::exchange(carried, {});
  std::string styled = styledJson(std::exchange(packet, {}));
  auto fanOut = [helper = listenerHelper_, header, text = std::move(styled)] {
    helper->messageRecv(header, text);
  };
  host_.postCallbackTask(trace_task(std::move(fanOut), __FILE__,
                                    "lvrx::ILvrxChannelListenerHelper::messageRecv", __LINE__));
}

}  // namespace lvrx
