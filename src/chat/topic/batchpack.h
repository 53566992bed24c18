// The participants of a topic may live on different gateways. Whatever must reach them all is sent
// as one request to each gateway.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "common/terror.h"
#include "connect/irequesthost.h"

namespace lvrx {

// The addresses that one gateway serves, in the order in which they were given.
struct BatchPack {
  // The receivers, then the cc addresses.
  std::vector<std::string> addresses() const;

  std::vector<std::string> receivers;  // At the sender's gateway the sender comes last.
  std::vector<std::string> cc;
};

struct BatchPlan {
  std::string sender;
  std::vector<std::string> receivers;
  std::vector<std::string> cc;

  std::map<std::string, BatchPack> batches;  // By gateway, which is the order of sending.
  std::string ownTarget;                     // The sender's gateway; empty when none is known.
  std::vector<std::string> unresolved;       // The recipients without a known gateway.
};

// Fills `plan`, which may ask the network. Code 10030 when the sender is among the recipients, and
// 10029 when another address is there twice.
TError makeBatchPacks(IRequestHost& host, const std::string& sender,
                      const std::vector<std::string>& receivers, const std::vector<std::string>& cc,
                      BatchPlan& plan);

// Collects the outcome of the requests of one send.
class BatchReport {
 public:
  // These addresses were not reached, which fails the send.
  void fail(int code, const std::vector<std::string>& addresses);
  // These addresses were not reached, but the send stands.
  void mention(const std::vector<std::string>& addresses);

  // The code of the last failure. The description lists who was not reached: "a,b;c".
  TError result() const;

 private:
  int code_ = kOk;
  std::vector<std::string> groups_;
};

}  // namespace lvrx
