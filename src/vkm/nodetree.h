#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vkm/cfsformat.h"

namespace vkm {

// The nodes of one store in file order: storages, which are folders, and leaves, which hold data.
class NodeTree {
 public:
  static constexpr std::string_view kRootName = ".root";
  static constexpr int64_t kRootId = 0;

  // `storeName` goes into the keys of encrypted leaves.
  explicit NodeTree(std::string storeName, std::vector<CfsNode> nodes = {})
      : storeName_(std::move(storeName)), nodes_(std::move(nodes)) {}

  const std::vector<CfsNode>& nodes() const { return nodes_; }

  // Appends a storage and returns its id; nothing for a negative parent id or a bad name.
  std::optional<int64_t> createStorage(std::string_view name, int64_t parentId);

  // Inserts a leaf right behind its parent. False without that storage, or if the name or the data
  // does not fit the record.
  bool encodeNode(std::string_view name, std::string_view data, int64_t parentId, bool encrypt);

  // A leaf's data; nothing if its length is impossible or it does not decrypt.
  std::optional<std::string> decodeNode(const CfsNode& node) const;

  // Whether every node's data decodes: that of each encrypted one matches its tag.
  bool decodesAll() const;

  // The first match, or null. Valid until the tree changes.
  const CfsNode* getNode(std::string_view name, int64_t parentId, NodeKind kind) const;

 private:
  bool encryptData(CfsNode& node, std::string_view data) const;
  std::optional<std::string> decryptData(const CfsNode& node, std::string_view ciphertext) const;

  // Masks a node key, or unmasks a masked one.
  std::string toggleMask(std::string_view key, const NodeKeyBlock& block) const;

  std::string storeName_;
  std::vector<CfsNode> nodes_;
};

}  // namespace vkm
