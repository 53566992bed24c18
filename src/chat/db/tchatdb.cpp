#include "chat/db/tchatdb.h"

#include <utility>

namespace lvrx {

TChatDb::TChatDb(const std::string& path, const std::string& myQuarid, Environment environment)
    : environment_(std::move(environment)) {
  setCorruptCallback([this](const std::string& name) { onReset(name); });
  openDb(path, myQuarid, kVersion);
}

TChatDb::~TChatDb() {
  if (const auto listener = std::exchange(closeListener_, {})) listener();
}

void TChatDb::setCloseListener(std::function<void()> listener) {
  const auto guard = lock();
  closeListener_ = std::move(listener);
}

void TChatDb::setResetListener(std::function<void()> listener) {
  auto guard = lock();
  resetListener_ = listener;
  const bool due = listener && std::exchange(resetUnreported_, false);
  guard.unlock();
  if (due) listener();
}

void TChatDb::onReset(const std::string& myQuarid) {
  if (environment_.onCorrupt) environment_.onCorrupt(myQuarid);
  auto guard = lock();
  const std::function<void()> listener = resetListener_;
  resetUnreported_ = !listener;
  guard.unlock();
  if (listener) listener();
}

int TChatDb::getMessageTableIndex(std::string_view sessionId) {
  uint8_t sum = 0;
  for (const char byte : sessionId) sum += static_cast<uint8_t>(byte);
  return sum % kShardCount;
}

std::string TChatDb::messageTable(int shard) { return "Message" + std::to_string(shard); }

std::string TChatDb::messageTable(std::string_view sessionId) {
  return messageTable(getMessageTableIndex(sessionId));
}

}  // namespace lvrx
