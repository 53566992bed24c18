#include "chat/codec/carriedframe.h"

#include <mutex>
#include <unordered_map>

#include "common/encoding.h"
#include "common/json.h"
#include "common/task/taskqueue.h"
#include "connect/tlinkmanager.h"

namespace lvrx {

// Everybody who asks for the same text at the same time shares one, and the first opens it.
class CarriedFrame {
 public:
  static std::shared_ptr<CarriedFrame> of(const std::string& text) {
    const std::lock_guard lock(living().mutex);
    std::weak_ptr<CarriedFrame>& entry = living().frames[text];
    std::shared_ptr<CarriedFrame> frame = entry.lock();
    if (!frame) entry = frame = std::make_shared<CarriedFrame>(text);
    return frame;
  }

  explicit CarriedFrame(std::string text) : text_(std::move(text)) {}

  ~CarriedFrame() {
    const std::lock_guard lock(living().mutex);
    const auto entry = living().frames.find(text_);
    if (entry != living().frames.end() && entry->second.expired()) living().frames.erase(entry);
  }

  void open() {
    std::call_once(opened_, [this] {
      parsed_ = TLinkManager::parsePacket(base64UrlDecode(text_), header_, payload_);
    });
  }

  bool read(QZLVRXHeader& header, std::string& payload) {
    open();
    header = header_;
    payload = payload_;
    return parsed_;
  }

 private:
  struct Registry {
    std::mutex mutex;
    std::unordered_map<std::string, std::weak_ptr<CarriedFrame>> frames;
  };

  // Never destroyed: workers may outlive the exit handlers.
  static Registry& living() {
    static Registry& registry = *new Registry;
    return registry;
  }

  const std::string text_;
  std::once_flag opened_;
  bool parsed_ = false;
  QZLVRXHeader header_;
  std::string payload_;
};

bool isRelayed(const QZLVRXHeader& header) {
  constexpr std::string_view kRelayedPacket = "2";
  return readString(parseJsonOrNull(header.extraData), "type") == kRelayedPacket;
}

bool openCarriedFrame(const Json::Value& event, QZLVRXHeader& header, std::string& payload) {
  return CarriedFrame::of(readString(event, "message"))->read(header, payload);
}

std::shared_ptr<CarriedFrame> openAhead(const Json::Value& event, TaskQueue& queue) {
  const std::string text = readString(event, "message");
  // An N-group's message comes without a frame.
  if (text.empty() || hasMember(event, "appQuarid")) return nullptr;
  std::shared_ptr<CarriedFrame> frame = CarriedFrame::of(text);
  queue.addTask([wanted = std::weak_ptr(frame)] {
    if (const auto stillWanted = wanted.lock()) stillWanted->open();
  });
  return frame;
}

}  // namespace lvrx
