#include "chat/codec/carriedframe.h"

#include <mutex>
#include <string_view>
#include <unordered_map>

#include "common/encoding.h"
#include "common/json.h"
#include "common/task/taskqueue.h"
#include "connect/tlinkmanager.h"

namespace lvrx {

// Everybody who asks for the same text at the same time shares one, and the first opens it.
class CarriedFrame {
 public:
  static std::shared_ptr<CarriedFrame> of(std::string text) {
    const std::lock_guard lock(living().mutex);
    auto& frames = living().frames;
    if (const auto found = frames.find(text); found != frames.end()) {
      if (std::shared_ptr<CarriedFrame> frame = found->second.lock()) return frame;
      frames.erase(found);
    }
    auto frame = std::make_shared<CarriedFrame>(std::move(text));
    frames.emplace(frame->text_, frame);
    return frame;
  }

  explicit CarriedFrame(std::string text) : text_(std::move(text)) {}

  // The entry's key is this frame's text, unless another frame has taken the entry since.
  ~CarriedFrame() {
    const std::lock_guard lock(living().mutex);
    const auto entry = living().frames.find(text_);
    if (entry != living().frames.end() && entry->first.data() == text_.data()) {
      living().frames.erase(entry);
    }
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
  // A frame's text can be tens of megabytes, so the key is a view of the frame's own.
  struct Registry {
    std::mutex mutex;
    std::unordered_map<std::string_view, std::weak_ptr<CarriedFrame>> frames;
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
  std::string text = readString(event, "message");
  // An N-group's message comes without a frame.
  if (text.empty() || hasMember(event, "appQuarid")) return nullptr;
  std::shared_ptr<CarriedFrame> frame = CarriedFrame::of(std::move(text));
  queue.addTask([wanted = std::weak_ptr(frame)] {
    if (const auto stillWanted = wanted.lock()) stillWanted->open();
  });
  return frame;
}

}  // namespace lvrx
