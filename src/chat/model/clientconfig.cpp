#include "chat/model/clientconfig.h"

#include "common/ids.h"

namespace lvrx {
namespace {

constexpr int kDeviceNumbers = 1000;
constexpr int kDefaultEncryptMethod = 0;
constexpr int kLastEncryptMethod = 4;

}  // namespace

ClientConfig::ClientConfig(std::chrono::milliseconds timeout)
    : defaultTimeout_(timeout),
      requestTimeout_(timeout),
      deviceId_("mac_" + std::to_string(randomInt(kDeviceNumbers))) {}

void ClientConfig::setLvrxEncryptMethod(int method) {
  const bool known = method >= kDefaultEncryptMethod && method <= kLastEncryptMethod;
  setEncryptMethod(known ? method : kDefaultEncryptMethod);
}

}  // namespace lvrx
