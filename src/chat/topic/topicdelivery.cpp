/*
 * Encrypts one parcel for its sender and its recipients, then sends each gateway of the plan a
 * request of its own. Three steps come before the first request, and each can stop the whole send:
 * encryptForSender, encryptForRecipients and fitsEachCopy. They fill and check ciphertexts_, from
 * which makeBody later takes the copies, so they must run first. Outcomes gather in report_, where
 * a later failure replaces the code of an earlier one.
 */
#include "chat/topic/topicdelivery.h"

#include <algorithm>

#include "chat/codec/gatewayrequest.h"
#include "chat/codec/requestheader.h"
#include "chat/model/seqid.h"
#include "chat/topic/topiccipher.h"
#include "chat/topic/topicerrors.h"
#include "common/json.h"
#include "connect/linkerrors.h"
#include "tlog/log.h"

namespace lvrx {
namespace {

constexpr int32_t kPayloadAsItIs = 0;

// What is too short to be an address stays out of the request.
bool isListed(const std::string& address) {
  constexpr size_t kShortestAddress = 3;
  return address.size() >= kShortestAddress;
}

bool contains(const std::vector<std::string>& addresses, const std::string& address) {
  return std::ranges::find(addresses, address) != addresses.end();
}

Json::Value copyFor(const std::string& address, const std::string& ciphertext) {
  Json::Value copy;
  copy["quarid"] = address;
  copy["message"] = ciphertext;
  return copy;
}

}  // namespace

TError TopicDelivery::send(const ReadBack& readBack) {
  // For a post, a recipient without a gateway fails the result but not the sending: with b
  // unresolved and c known, c still gets its request, and the result carries kErrDns unless a
  // later failure replaces it.
  if (plan_.batches.empty() || (isPost() && !plan_.unresolved.empty())) {
    report_.fail(kErrDns, plan_.unresolved);
  } else {
    report_.mention(plan_.unresolved);
  }
  if (plan_.batches.empty() || !encryptForSender() || !encryptForRecipients() || !fitsEachCopy()) {
    return report_.result();
  }

  for (const auto& [target, batch] : plan_.batches) {
    const bool isOwn = target == plan_.ownTarget;
    int64_t seqId = 0;
    TError result = sendBatchPack(target, batch, seqId);
    // On a resend, some gateways may have the parcel already. For another gateway that is a
    // success. The own one must still yield the sequence id, so readBack fetches it, and a failure
    // to do so counts as that gateway's failure.
    if (result.code == kErrTopicDuplicate) result = isOwn ? readBack(seqId) : TError();
    if (!result.isSuccess()) report_.fail(result.code, batch.addresses());
    if (isOwn) seqId_ = seqId;
  }
  return report_.result();
}

bool TopicDelivery::encryptForSender() {
  const std::string& sender = plan_.sender;
  if (encryptContent(client_, sender, {}, parcel_.payload, ciphertexts_[sender]).isSuccess()) {
    return true;
  }
  LOG_ERROR << "failed to encrypt sender msg";
  // One call for each gateway keeps the addresses grouped in the description, as in "a,b;c".
  for (const auto& [target, batch] : plan_.batches) {
    report_.fail(kErrBadParameter, batch.addresses());
  }
  return false;
}

bool TopicDelivery::encryptForRecipients() {
  std::vector<std::string> failed;
  int code = kOk;
  for (const std::string& address : BatchPack{plan_.receivers, plan_.cc}.addresses()) {
    if (!isListed(address) || contains(plan_.unresolved, address)) continue;
    // The subscript makes the map entry before the encryption runs, so an address that fails keeps
    // an empty text. A reply goes out all the same, and makeBody then finds that entry instead of
    // throwing from at().
    const TError result =
        encryptContent(client_, plan_.sender, address, parcel_.payload, ciphertexts_[address]);
    if (result.isSuccess()) continue;
    failed.push_back(address);
    code = result.code;
  }
  if (isPost() && !failed.empty()) {
    report_.fail(code, failed);
    return false;
  }
  report_.mention(failed);
  return true;
}

// A copy too large for its participant to receive keeps the parcel from everybody.
bool TopicDelivery::fitsEachCopy() {
  // The sender's ciphertext is measured too, as it also serves as the filler. A size of exactly
  // kMostHandedOverSize still passes.
  size_t largest = 0;
  for (const auto& [address, ciphertext] : ciphertexts_) {
    largest = std::max(largest, ciphertext.size());
  }
  if (largest <= kMostHandedOverSize) return true;
  LOG_ERROR << tooLargeToDeliver(largest).desc << " msgId:" << parcel_.msgId;
  for (const auto& [target, batch] : plan_.batches) report_.fail(kErrLink, batch.addresses());
  return false;
}

// Every gateway learns of all receivers and cc addresses, those of other gateways with the
// sender's ciphertext as a filler: what a participant is told of the topic is whom it replies
// to, and a cc address behind another gateway would otherwise never get a reply of theirs.
std::string TopicDelivery::makeBody(const BatchPack& batch) const {
  Json::Value request;
  Json::Value& body = request["body"];
  body["topicId"] = parcel_.topicId;
  body["title"] = parcel_.title;
  body["msgId"] = parcel_.msgId;
  body["sender"] = copyFor(plan_.sender, ciphertexts_.at(plan_.sender));
  if (!plan_.receivers.empty()) body["receivers"] = Json::arrayValue;
  if (!plan_.cc.empty()) body["cc"] = Json::arrayValue;

  for (const std::string& address : plan_.receivers) {
    if (!isListed(address)) continue;
    // An unresolved address is in no batch, so it gets the sender's ciphertext here. It has no
    // entry of its own, and at() would throw on it.
    const std::string& reader = contains(batch.receivers, address) ? address : plan_.sender;
    body["receivers"].append(copyFor(address, ciphertexts_.at(reader)));
  }
  for (const std::string& address : plan_.cc) {
    if (!isListed(address)) continue;
    const std::string& reader = contains(batch.cc, address) ? address : plan_.sender;
    body["cc"].append(copyFor(address, ciphertexts_.at(reader)));
  }
  return writeCompactJson(request);
}

// The batch must hold at least one address, because front() names the peer of the request.
// makeBatchPacks creates a batch only together with its first address.
TError TopicDelivery::sendBatchPack(const std::string& target, const BatchPack& batch,
                                    int64_t& seqId) const {
  QZLVRXHeader header = makePeerRequestHeader(parcel_.command, plan_.sender,
                                              batch.addresses().front(), parcel_.msgId, target);
  header.encryptType = kPayloadAsItIs;
  Json::Value reply;
  if (TError sent = sendAndRead(client_, header, makeBody(batch), reply); !sent.isSuccess()) {
    return sent;
  }
  const Json::Value& data = member(reply, "data");
  if (!data.isObject()) return {kErrJson, "SendMessage response can not find data field"};
  // "topicSeqId" wins and "seqId" is the fallback. The error returns above leave `seqId` as it
  // was, which is 0 when called from send.
  seqId = toLocalSeqId(readInt64(data, "topicSeqId", readInt64(data, "seqId")));
  return {};
}

}  // namespace lvrx
