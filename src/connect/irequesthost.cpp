#include "connect/irequesthost.h"

#include "common/settings.h"
#include "tlog/log.h"

namespace lvrx {

TError checkTargetLink(IRequestHost& host, const std::string& address, std::string& target) {
  target = host.getQuaridServiceUrl(address, settings::kGatewayService.value(), false);
  if (!target.empty()) return {};
  LOG_ERROR << " failed to get target address of quarid " << address;
  return {kErrDns, "target address is null: no gateway is known for " + address};
}

}  // namespace lvrx
