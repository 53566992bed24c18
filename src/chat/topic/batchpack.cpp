/*
 * Sorts the addresses of a topic send by the gateway that serves them, and gathers who was not
 * reached. makeBatchPacks rejects repeated addresses before it looks up a gateway for each one. A
 * BatchReport starts as a success; its groups of addresses keep the order of the calls.
 */
#include "chat/topic/batchpack.h"

#include <set>

#include "chat/codec/commalist.h"
#include "chat/topic/topicerrors.h"

namespace lvrx {

std::vector<std::string> BatchPack::addresses() const {
  std::vector<std::string> all = receivers;
  all.insert(all.end(), cc.begin(), cc.end());
  return all;
}

TError makeBatchPacks(IRequestHost& host, const std::string& sender,
                      const std::vector<std::string>& receivers, const std::vector<std::string>& cc,
                      BatchPlan& plan) {
  // Starting with the sender lets one pass find both errors, across receivers and cc together:
  // with b in each list, the second b gives 10029.
  std::set<std::string> seen{sender};
  for (const std::string& address : BatchPack{receivers, cc}.addresses()) {
    if (seen.insert(address).second) continue;
    return {address == sender ? kErrRecipientIsSender : kErrRecipientRepeated, ""};
  }

  // This also empties the batches, ownTarget and unresolved of a reused plan; the early return
  // above leaves them alone.
  plan = {.sender = sender, .receivers = receivers, .cc = cc};
  const auto assign = [&](const std::vector<std::string>& addresses, auto list) {
    for (const std::string& address : addresses) {
      std::string target;
      const bool known = checkTargetLink(host, address, target).isSuccess();
      (known ? plan.batches[target].*list : plan.unresolved).push_back(address);
    }
  };
  assign(receivers, &BatchPack::receivers);
  assign(cc, &BatchPack::cc);
  if (checkTargetLink(host, sender, plan.ownTarget).isSuccess()) {
    plan.batches[plan.ownTarget].receivers.push_back(sender);
  }
  return {};
}

// The code is set even when `addresses` is empty, so a failure that names nobody still counts.
void BatchReport::fail(int code, const std::vector<std::string>& addresses) {
  code_ = code;
  mention(addresses);
}

void BatchReport::mention(const std::vector<std::string>& addresses) {
  if (!addresses.empty()) groups_.push_back(joinWithComma(addresses));
}

TError BatchReport::result() const { return {code_, joinStrings(groups_, ";")}; }

}  // namespace lvrx
