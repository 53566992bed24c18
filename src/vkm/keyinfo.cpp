/*
 * Turns a key pair into the nodes of a store and back. Creating generates and signs with the suite
 * of the type, files the texts as leaves under the root and serializes them with the signature.
 * Reading runs the other way and hands out the keys only after the nodes, the digest, the pair and
 * the signature have been checked, in that order. Both work on plain buffers; encrypting the file
 * happens elsewhere.
 */
#include "vkm/keyinfo.h"

#include <array>
#include <charconv>
#include <utility>

#include "vkm/keysuite.h"
#include "vkm/nodetree.h"
#include "vkm/vkmlog.h"

namespace vkm {
namespace {

constexpr std::string_view kPublicKeyNode = ".p";
constexpr std::string_view kTimeNode = ".t";
constexpr std::string_view kTypeNode = ".a";
constexpr std::string_view kDescriptionNode = ".des";
constexpr std::array<std::string_view, 4> kPrivateKeyNodes = {".r1", ".r2", ".r3", ".r4"};

void parseKeys(KeyInfo& info) {
  info.publicKey = readEcPublicKey(info.texts.publicKey);
  info.privateKey = readEcPrivateKey(info.texts.privateKey);
}

bool fillTree(NodeTree& tree, const KeyInfo& info, std::string_view description) {
  const auto add = [&](std::string_view name, std::string_view data) {
    return tree.encodeNode(name, data, NodeTree::kRootId, /*encrypt=*/false);
  };
  // createStorage returns an optional, so this tests whether there is an id: the root's id of 0
  // still counts as success. The root must come first, because encodeNode refuses a leaf whose
  // parent is not there.
  if (!tree.createStorage(NodeTree::kRootName, NodeTree::kRootId) ||
      !add(kPublicKeyNode, info.texts.publicKey) || !add(kTimeNode, info.createdTime) ||
      !add(kTypeNode, std::to_string(info.type)) || !add(kDescriptionNode, description)) {
    return false;
  }
  const std::string_view key = info.texts.privateKey;
  // Rounded up so that four pieces always cover the key: 130 characters give (130 + 3) / 4 = 33,
  // hence pieces of 33, 33, 33 and 31. Each leaf goes in right behind the root, so .r4 ends up
  // before .r1 in the file; readers must go by name, not by position.
  const size_t pieceSize = (key.size() + kPrivateKeyNodes.size() - 1) / kPrivateKeyNodes.size();
  for (size_t i = 0; i < kPrivateKeyNodes.size(); ++i) {
    if (!add(kPrivateKeyNodes[i], key.substr(i * pieceSize, pieceSize))) return false;
  }
  return true;
}

// Null if the leaf is missing or empty.
const CfsNode* filledLeaf(const NodeTree& tree, std::string_view name) {
  const CfsNode* node = tree.getNode(name, NodeTree::kRootId, NodeKind::Leaf);
  return node && node->dataLength != 0 ? node : nullptr;
}

// Takes the data as it stands, without decodeNode, so it suits only leaves that are stored
// unencrypted, as fillTree stores them. A missing leaf and an empty one look the same to the
// caller.
std::string textOf(const NodeTree& tree, std::string_view name) {
  const CfsNode* node = filledLeaf(tree, name);
  return node ? std::string(node->data.text()) : std::string();
}

// The whole text must be a number: "12x" stops at the x and fails, as do an empty text and a value
// too large for int. `type` may have been changed even then.
bool parseType(const std::string& text, int& type) {
  const char* end = text.data() + text.size();
  const auto result = std::from_chars(text.data(), end, type);
  return result.ec == std::errc() && result.ptr == end;
}

int damaged(std::string_view why) {
  vkmlog::log(why);
  return kErrBadStore;
}

// Appends the pieces in the order of kPrivateKeyNodes, so `text` must be empty at the start. After
// a failure it may hold the first pieces only.
int readPrivateKey(const NodeTree& tree, std::string& text) {
  for (const std::string_view name : kPrivateKeyNodes) {
    const CfsNode* node = filledLeaf(tree, name);
    if (!node) return kErrBadStore;
    const auto piece = tree.decodeNode(*node);
    if (!piece) {
      vkmlog::log("vkm decode the data failed");
      return kErrBadNode;
    }
    text += *piece;
  }
  return kOk;
}

// The signature covers the device digest, not the nodes, so a store fails here if deviceDigest()
// differs from its value at creation. Damage to the nodes is for isWholeCfs to find.
bool isSignedByItsKey(const KeyInfo& info, const CfsHeader& header) {
  const KeySuite* suite = suiteOf(info.type);
  return suite && suite->verify(info.publicKey, deviceDigest(), header.signature.text()) == kOk;
}

}  // namespace

bool KeyInfo::isConsistent() const {
  const KeySuite* suite = suiteOf(type);
  return suite && publicKey.isOn(suite->curve) && privateKey.isPrivateKeyOf(publicKey);
}

int createKeyInfo(int type, std::string_view description, const std::string& storeName,
                  KeyInfo& info, std::string& buffer) {
  const KeySuite* suite = suiteOf(type);
  if (!suite) return kErrUnsupportedType;
  KeyInfo created{.type = type, .createdTime = std::to_string(nowMicros())};
  if (suite->generate(created.texts) != kOk) return kErrInvalidKey;
  parseKeys(created);

  std::string signature;
  if (const int code = suite->sign(created.privateKey, deviceDigest(), signature)) return code;
  NodeTree tree(storeName);
  if (!fillTree(tree, created, description)) return kErrNodeNotCreated;
  buffer = serializeCfs(tree.nodes(), signature);
  // Both results are set only after the last step that can return an error, so a failed call
  // leaves the caller's `info` and `buffer` as they were.
  info = std::move(created);
  return kOk;
}

int readKeyInfo(std::string_view buffer, const std::string& storeName, KeyInfo& info) {
  std::vector<CfsNode> nodes;
  if (const int code = parseCfs(buffer, nodes)) return code;
  // The file's cipher notices no damage, so what the store holds about itself must: each node's
  // tag, the digest of the nodes, and the signature that the key pair made when it was new.
  const NodeTree tree(storeName, std::move(nodes));
  KeyInfo read{.texts = {.publicKey = textOf(tree, kPublicKeyNode)},
               .createdTime = textOf(tree, kTimeNode)};
  // An empty creation time is let through, unlike an empty public key, because nothing below
  // depends on it.
  if (read.texts.publicKey.empty() || !parseType(textOf(tree, kTypeNode), read.type)) {
    return kErrBadStore;
  }
  // Runs before decodesAll so that a private key piece that does not decode is reported as
  // kErrBadNode; the later check would turn it into kErrBadStore.
  if (const int code = readPrivateKey(tree, read.texts.privateKey)) return code;
  if (!tree.decodesAll()) return damaged("a node of the store does not decode");
  if (!isWholeCfs(buffer)) return damaged("the nodes of the store do not match its header");
  parseKeys(read);
  if (!read.isConsistent() || !isSignedByItsKey(read, cfsHeaderOf(buffer))) {
    return damaged("the keys of the store are not those that it was made with");
  }
  info = std::move(read);
  return kOk;
}

// Checks the structure only, not tags, digest or signature, so it can still describe a store whose
// keys readKeyInfo would reject. The tree needs no store name, since that matters only for
// encrypted leaves.
int getStoreDescription(std::string_view buffer, std::string& description) {
  std::vector<CfsNode> nodes;
  if (const int code = parseCfs(buffer, nodes)) {
    vkmlog::log("vkm getvkmdescription checkfile failed");
    return code;
  }
  description = textOf(NodeTree({}, std::move(nodes)), kDescriptionNode);
  vkmlog::log("----------------get description is ok-----------------");
  return kOk;
}

}  // namespace vkm
