#include "chat/codec/carriedframe.h"

#include <mutex>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "common/encoding.h"
#include "common/json.h"
#include "common/task/taskqueue.h"
#include "connect/tlinkmanager.h"

namespace lvrx {
namespace {

constexpr std::string_view kFrameMember = "message";
constexpr std::string_view kPacketMember = "packet";
constexpr size_t kOpenedInTurn = 1 << 20;

bool openFrame(std::string_view text, QZLVRXHeader& header, std::string& payload) {
  return TLinkManager::parsePacket(base64UrlDecode(text), header, payload);
}

// The event whose frame text this thread may empty once the frame is decoded.
thread_local Json::Value* releasableEvent = nullptr;

}  // namespace

// Everybody who asks for the same text while it is being opened ahead shares one frame. The text
// is a view of the event that the frame keeps alive; texts can be tens of megabytes.
class CarriedFrame {
 public:
  // The frame of another event with the same text, if one is alive.
  static std::shared_ptr<CarriedFrame> of(std::shared_ptr<const Json::Value> event) {
    const std::string_view text = readStringView(*event, kFrameMember);
    const std::lock_guard lock(living().mutex);
    auto& frames = living().frames;
    if (const auto found = frames.find(text); found != frames.end()) {
      if (std::shared_ptr<CarriedFrame> frame = found->second.lock()) return frame;
      frames.erase(found);
    }
    auto frame = std::make_shared<CarriedFrame>(std::move(event), text);
    frames.emplace(text, frame);
    return frame;
  }

  static std::shared_ptr<CarriedFrame> find(std::string_view text) {
    const std::lock_guard lock(living().mutex);
    const auto found = living().frames.find(text);
    return found != living().frames.end() ? found->second.lock() : nullptr;
  }

  CarriedFrame(std::shared_ptr<const Json::Value> event, std::string_view text)
      : event_(std::move(event)), text_(text) {}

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
      std::string payload;
      parsed_ = openFrame(text_, header_, payload);
      payload_ = std::make_shared<const std::string>(std::move(payload));
    });
  }

  bool read(QZLVRXHeader& header, std::shared_ptr<const std::string>& payload) {
    open();
    header = header_;
    payload = payload_;
    return parsed_;
  }

 private:
  struct Registry {
    std::mutex mutex;
    std::unordered_map<std::string_view, std::weak_ptr<CarriedFrame>> frames;
  };

  // Never destroyed: workers may outlive the exit handlers.
  static Registry& living() {
    static Registry& registry = *new Registry;
    return registry;
  }

  const std::shared_ptr<const Json::Value> event_;
  const std::string_view text_;
  std::once_flag opened_;
  bool parsed_ = false;
  QZLVRXHeader header_;
  std::shared_ptr<const std::string> payload_;
};

bool isRelayed(const QZLVRXHeader& header) {
  constexpr std::string_view kRelayedPacket = "2";
  return readString(parseJsonOrNull(header.extraData), "type") == kRelayedPacket;
}

FrameTextRelease::FrameTextRelease(Json::Value& event)
    : earlier_(std::exchange(releasableEvent, &event)) {}

FrameTextRelease::~FrameTextRelease() { releasableEvent = earlier_; }

bool openCarriedFrame(const Json::Value& event, QZLVRXHeader& header,
                      std::shared_ptr<const std::string>& payload) {
  const std::string_view text = readStringView(event, kFrameMember);
  if (const auto frame = CarriedFrame::find(text)) return frame->read(header, payload);
  const std::string bytes = base64UrlDecode(text);
  if (releasableEvent == &event) (*releasableEvent)[std::string(kFrameMember)] = "";
  std::string plain;
  const bool parsed = TLinkManager::parsePacket(bytes, header, plain);
  payload = std::make_shared<const std::string>(std::move(plain));
  return parsed;
}

bool openPacketMember(const Json::Value& event, QZLVRXHeader& header, std::string& payload) {
  const std::string_view text = readStringView(event, kPacketMember);
  // Anything but a string is read as its text.
  const std::string bytes =
      text.empty() ? base64UrlDecode(readString(event, kPacketMember)) : base64UrlDecode(text);
  if (releasableEvent == &event && !text.empty()) {
    (*releasableEvent)[std::string(kPacketMember)] = "";
  }
  return TLinkManager::parsePacket(bytes, header, payload);
}

std::string takeFrameText(const Json::Value& event, std::string_view key) {
  std::string text = readString(event, key);
  if (releasableEvent == &event && !text.empty()) (*releasableEvent)[std::string(key)] = "";
  return text;
}

std::shared_ptr<CarriedFrame> openAhead(std::shared_ptr<const Json::Value> event,
                                        TaskQueue& queue) {
  // An N-group's message comes without a frame. A huge one is opened when its turn comes, on the
  // thread that handles it: opened ahead, its plain text would wait there all along, and one more
  // thread would hold memory for it.
  const size_t size = readStringView(*event, kFrameMember).size();
  if (size == 0 || size >= kOpenedInTurn || hasMember(*event, "appQuarid")) return nullptr;
  std::shared_ptr<CarriedFrame> frame = CarriedFrame::of(std::move(event));
  queue.addTask([wanted = std::weak_ptr(frame)] {
    if (const auto stillWanted = wanted.lock()) stillWanted->open();
  });
  return frame;
}

}  // namespace lvrx
