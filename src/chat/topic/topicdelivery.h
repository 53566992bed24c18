#pragma once

#include <json/forwards.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "chat/api/iclient.h"
#include "chat/topic/batchpack.h"

namespace lvrx {

// A post or a reply on its way.
struct TopicParcel {
  LvrxCommand command;  // CMD_TOPIC_NEW_TOPIC or CMD_TOPIC_REPLY.
  std::string topicId;
  std::string msgId;  // Also the packet id, by which a gateway recognises a resend.
  std::string title;  // Travels in the clear.
  std::string payload;
};

// One attempt to encrypt a parcel for each participant and hand it to their gateways, one after
// the other. A gateway that fails does not stop the others, but it fails the delivery.
//
// A post must reach everybody: a recipient without a gateway fails it, and one without a key keeps
// it from being sent at all. For a reply such recipients are only listed.
class TopicDelivery {
 public:
  // Asks the own gateway, which says that it has the parcel already, for the local sequence id.
  using ReadBack = std::function<TError(int64_t& seqId)>;

  // The three must outlive the delivery.
  TopicDelivery(IClient& client, const BatchPlan& plan, const TopicParcel& parcel)
      : client_(client), plan_(plan), parcel_(parcel) {}

  // Call it once. See BatchReport for the result.
  TError send(const ReadBack& readBack);

  // What the sender's own gateway made the parcel's local sequence id; 0 when it gave none.
  int64_t seqId() const { return seqId_; }

 private:
  bool isPost() const { return parcel_.command == CMD_TOPIC_NEW_TOPIC; }

  // False when nothing may be sent.
  bool encryptForSender();
  bool encryptForRecipients();
  bool fitsEachCopy();

  std::string makeBody(const BatchPack& batch) const;
  TError sendBatchPack(const std::string& target, const BatchPack& batch, int64_t& seqId) const;

  IClient& client_;
  const BatchPlan& plan_;
  const TopicParcel& parcel_;
  std::map<std::string, std::string> ciphertexts_;  // By address; empty where encryption failed.
  BatchReport report_;
  int64_t seqId_ = 0;
};

}  // namespace lvrx
