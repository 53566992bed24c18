/*
 * Keeps a store's nodes as one flat list, in which each node names its parent by id. Leaves may be
 * stored plain or under AES-CCM; an encrypted one carries its own key, masked with its key block,
 * the store name and the device digest. Decoding therefore needs the same store name and device
 * digest as encoding did, and an unchanged name, id and parent id.
 */
#include "vkm/nodetree.h"

#include <algorithm>

#include "alg/aes.h"
#include "alg/digest.h"
#include "common/encoding.h"
#include "common/text.h"
#include "vkm/vkmlog.h"
#include "vkm/xorbytes.h"

namespace vkm {
namespace {

// One nonce serves all nodes, because each has a key of its own.
constexpr std::string_view kNodeNonce = "5829147";
// A name leaves at least one byte of its field free, while data may fill its field to the end;
// data is therefore read by its length.
constexpr size_t kMaxNameSize = decltype(CfsNode::name)::kSize - 1;
constexpr size_t kMaxDataSize = decltype(CfsNode::data)::kSize;

// Looks for two neighbouring bytes that both have the high bit set, as every non-ASCII character
// has in UTF-8: "é" is C3 A9. A single high byte between ASCII characters passes.
bool hasMultibyteCharacter(std::string_view name) {
  return std::ranges::adjacent_find(name, [](char a, char b) { return (a & b & 0x80) != 0; }) !=
         name.end();
}

CfsNode newNode(NodeKind kind, std::string_view name, int64_t parentId, std::string_view data) {
  CfsNode node{.marker = newRecordMarker(),
               .id = nowMicros(),
               .parentId = parentId,
               .kind = kind,
               .nameLength = static_cast<int32_t>(name.size()),
               .dataLength = static_cast<int32_t>(data.size())};
  node.name.assign(name);
  node.data.assign(data);
  return node;
}

// Ties the ciphertext to its place: a leaf ".x" with parent 0 and id 42 gives ".x042". These
// fields must be final before encryptData runs, or the tag no longer matches.
std::string additionalDataOf(const CfsNode& node) {
  return std::string(node.name.text()) + std::to_string(node.parentId) + std::to_string(node.id);
}

}  // namespace

std::optional<int64_t> NodeTree::createStorage(std::string_view name, int64_t parentId) {
  if (parentId < 0) {
    vkmlog::log("createStorage,pid is invalid!!");
    return std::nullopt;
  }
  if (name.size() > kMaxNameSize || hasMultibyteCharacter(name)) {
    vkmlog::log("createStorage,name is invalid!!");
    return std::nullopt;
  }
  CfsNode& node = nodes_.emplace_back(newNode(NodeKind::Storage, name, parentId, name));
  // Only the root gets the fixed id, which makes it its own parent; other storages keep the
  // time-based id from newNode.
  if (parentId == kRootId && name == kRootName) node.id = kRootId;
  node.storageNameLength = node.nameLength;
  node.storageName.assign(name);
  return node.id;
}

bool NodeTree::encodeNode(std::string_view name, std::string_view data, int64_t parentId,
                          bool encrypt) {
  const auto parent = std::ranges::find_if(nodes_, [&](const CfsNode& node) {
    return node.id == parentId && node.kind == NodeKind::Storage;
  });
  if (parent == nodes_.end() || name.size() > kMaxNameSize || data.size() > kMaxDataSize) {
    return false;
  }
  // The leaf is finished as a local copy, so a failed encryption leaves the tree unchanged.
  CfsNode node = newNode(NodeKind::Leaf, name, parentId, data);
  if (encrypt && !encryptData(node, data)) return false;
  // Later leaves land in front of earlier ones: adding a, then b, gives parent, b, a. The
  // insertion also invalidates pointers from getNode.
  nodes_.insert(std::next(parent), node);
  return true;
}

std::optional<std::string> NodeTree::decodeNode(const CfsNode& node) const {
  // The length may come from a damaged file. A value such as -1 must be caught before the cast,
  // which would make it huge.
  if (node.dataLength < 0 || std::cmp_greater(node.dataLength, kMaxDataSize)) return std::nullopt;
  const std::string_view data = node.data.all().substr(0, static_cast<size_t>(node.dataLength));
  return node.encrypted ? decryptData(node, data) : std::string(data);
}

// A plain node passes as soon as its length is possible, so changed plain data goes unnoticed
// here; the header's digest covers that.
bool NodeTree::decodesAll() const {
  return std::ranges::all_of(nodes_,
                             [&](const CfsNode& node) { return decodeNode(node).has_value(); });
}

const CfsNode* NodeTree::getNode(std::string_view name, int64_t parentId, NodeKind kind) const {
  const auto match = std::ranges::find_if(nodes_, [&](const CfsNode& node) {
    return node.name.text() == name && node.parentId == parentId && node.kind == kind;
  });
  return match == nodes_.end() ? nullptr : &*match;
}

bool NodeTree::encryptData(CfsNode& node, std::string_view data) const {
  const std::string key = lvrx::toLower(newGuidText());
  std::string ciphertext;
  std::string tag;
  if (aesCcmEncrypt({key, kNodeNonce, additionalDataOf(node)}, data, ciphertext, tag) != kOk) {
    vkmlog::log("vkm aes_encryptCCM failed!!!");
    return false;
  }
  // CCM keeps the length and returns the tag apart, so the dataLength set from the plain data
  // still holds.
  node.data.assign(ciphertext);
  node.keyBlock.tag.assign(tag);
  node.keyBlock.salt.assign(lvrx::toLower(newGuidText()));
  // Tag and salt are filled in first because toggleMask mixes in the bytes of the key block, and
  // decryptData will find them already there.
  node.keyBlock.maskedKey.assign(toggleMask(key, node.keyBlock));
  node.keyBlockLength = sizeof(NodeKeyBlock);
  node.encrypted = 1;
  return true;
}

std::optional<std::string> NodeTree::decryptData(const CfsNode& node,
                                                 std::string_view ciphertext) const {
  const std::string key = toggleMask(node.keyBlock.maskedKey.all(), node.keyBlock);
  const std::string additionalData = additionalDataOf(node);
  const std::string_view tag = node.keyBlock.tag.all();
  std::string data;
  if (aesCcmDecrypt({key, kNodeNonce, additionalData}, ciphertext, tag, data) == kOk) return data;
  // The data stays out of the log: if only the flag is damaged, it is a private key in the clear.
  vkmlog::log("vkm AAD:", additionalData);
  vkmlog::log("vkm Mac:", lvrx::base64Encode(tag));
  vkmlog::log("vkm aes_decryptCCM failed!!!");
  return std::nullopt;
}

// XOR with the same mask undoes itself: 61 under 0F becomes 6E, and 6E under 0F is 61 again. One
// function thus serves both directions, as long as block, store name and device digest are the
// same.
std::string NodeTree::toggleMask(std::string_view key, const NodeKeyBlock& block) const {
  const std::string mask = xorBytes(vkmSha256(storeName_), deviceDigest());
  return xorBytes(xorBytes(std::string(key), bytesOfRecord(block)), mask);
}

}  // namespace vkm
