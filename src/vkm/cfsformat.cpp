/*
 * Builds, parses and checks the plain form of a store: magic, one header, then the nodes.
 * serializeCfs() and isWholeCfs() share nodeDataText(), so the digest is written and checked over
 * the same text. parseCfs() asks just for a readable structure, while isWholeCfs() starts from its
 * result and adds the strict checks on length, digest and unused bytes. Names, digests and random
 * ids for the records come from the small helpers at the end.
 */
#include "vkm/cfsformat.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "alg/digest.h"
#include "common/digest.h"
#include "common/ids.h"
#include "common/text.h"
#include "vkm/vkmlog.h"

namespace vkm {
namespace {

using Count = uint64_t;

// The offsets come to 8, 16 and 2144. The last one assumes exactly one header.
constexpr size_t kHeadersOffset = kStoreMagic.size();
constexpr size_t kFirstHeaderOffset = kHeadersOffset + sizeof(Count);
constexpr size_t kNodesOffset = kFirstHeaderOffset + sizeof(CfsHeader);
// The header's signature covers the digest of this text, so changing a character would no longer
// fit stores that are already written.
constexpr std::string_view kDeviceDescriptor = "lvrx:desktop:vkst:store:1:generic:0:0:0:0";
constexpr int kMarkerValues = 7;

// A count and that many records; none if the buffer does not hold them all.
template <typename Record>
std::vector<Record> parseRecords(std::string_view buffer, size_t offset) {
  if (buffer.size() < offset + sizeof(Count)) return {};
  const auto count = recordFrom<Count>(buffer.substr(offset));
  const std::string_view area = buffer.substr(offset + sizeof(Count));
  // Dividing the space avoids the overflow that multiplying a huge count by the record size could
  // cause. Bytes after the last record are accepted here.
  if (count > area.size() / sizeof(Record)) return {};
  std::vector<Record> records;
  for (size_t i = 0; i < count; ++i) {
    records.push_back(recordFrom<Record>(area.substr(i * sizeof(Record))));
  }
  return records;
}

std::string nodeDataText(const std::vector<CfsNode>& nodes) {
  std::string text;
  // Joined without separators and in node order, so reordering nodes changes the digest.
  for (const CfsNode& node : nodes) text += node.data.text();
  return text;
}

bool isZero(std::string_view bytes) { return bytes.find_first_not_of('\0') == bytes.npos; }

// What lies beyond a field's stated length is zero in every node that was written whole.
template <size_t Size>
bool zeroBeyond(const Field<Size>& field, int32_t length) {
  // The range is checked before the cast, as a negative length would turn into a huge offset. A
  // length equal to Size is valid and leaves nothing to check.
  return length >= 0 && std::cmp_less_equal(length, Size) &&
         isZero(field.all().substr(static_cast<size_t>(length)));
}

// A text field's length is that of its text; encrypted data may hold zero bytes.
template <size_t Size>
bool holdsText(const Field<Size>& field, int32_t length) {
  // A stated length of 5 over the bytes "ab", zero, "cd" fails, because the text ends after 2.
  return zeroBeyond(field, length) && std::cmp_equal(field.text().size(), length);
}

bool isSoundNode(const CfsNode& node) {
  const bool plain = node.encrypted == 0;
  // A plain node must have an empty key block, while an encrypted one may fill it. The marker, ids
  // and kind are not checked.
  return isZero(node.reserved1.all()) && isZero(node.reserved2.all()) && node.reserved3 == 0 &&
         holdsText(node.name, node.nameLength) &&
         holdsText(node.storageName, node.storageNameLength) &&
         (plain ? holdsText(node.data, node.dataLength) : zeroBeyond(node.data, node.dataLength)) &&
         (!plain || (node.keyBlockLength == 0 && isZero(bytesOfRecord(node.keyBlock))));
}

}  // namespace

std::string serializeCfs(const std::vector<CfsNode>& nodes, std::string_view signature) {
  // The marker and the store id are random, so the same nodes give a different buffer on each
  // call.
  CfsHeader header{.marker = newRecordMarker(), .size = sizeof(CfsHeader)};
  header.storeId.assign(newGuidText());
  header.version.assign(kFormatVersion);
  header.signature.assign(signature);
  header.nodeDigest.assign(vkmSha256(nodeDataText(nodes)));

  std::string buffer(kStoreMagic);
  buffer += bytesOfRecord(Count{1});
  buffer += bytesOfRecord(header);
  buffer += bytesOfRecord(Count{nodes.size()});
  for (const CfsNode& node : nodes) buffer += bytesOfRecord(node);
  return buffer;
}

int parseCfs(std::string_view buffer, std::vector<CfsNode>& nodes) {
  if (!buffer.starts_with(kStoreMagic)) return kErrStoreLocked;
  const auto headers = parseRecords<CfsHeader>(buffer, kHeadersOffset);
  if (headers.empty()) return kErrBadStore;
  if (headers.front().size != sizeof(CfsHeader)) {
    vkmlog::log("headerOffset is invalid", headers.front().size, " infactLen:", sizeof(CfsHeader));
    return kErrBadStore;
  }
  // `nodes` is replaced even when this fails, and is left as it was by the earlier returns.
  nodes = parseRecords<CfsNode>(buffer, kNodesOffset);
  if (nodes.empty()) return kErrBadStore;
  vkmlog::log("----------------headerset is ok-----------------");
  return kOk;
}

bool isWholeCfs(std::string_view buffer) {
  std::vector<CfsNode> nodes;
  if (parseCfs(buffer, nodes) != kOk) return false;
  const CfsHeader header = cfsHeaderOf(buffer);
  // Put through a Field so that both sides are compared at the full 32 bytes.
  Field<32> digest;
  digest.assign(vkmSha256(nodeDataText(nodes)));
  // Demands the exact length, which refuses the trailing bytes that parseCfs() lets through. Two
  // nodes need 2144 + 8 + 2 * 4264 = 10680 bytes.
  return buffer.size() == kNodesOffset + sizeof(Count) + nodes.size() * sizeof(CfsNode) &&
         header.nodeDigest.all() == digest.all() && isZero(header.reserved.all()) &&
         std::ranges::all_of(nodes, isSoundNode);
}

CfsHeader cfsHeaderOf(std::string_view buffer) {
  // substr() throws when it starts beyond the end, so the offset is limited to the buffer's size.
  return recordFrom<CfsHeader>(buffer.substr(std::min(buffer.size(), kFirstHeaderOffset)));
}

// One node gives 2152 + 4264 = 6416 plain bytes, already whole blocks, so padding makes it 6432.
// For that size `most` is 1 and 6416 >= 6416 holds; for 6448 it is still 1, but 6416 >= 6432
// fails.
bool isStoreFileSize(size_t size) {
  constexpr size_t kBlock = 16;  // Padding adds 1 to 16 bytes.
  constexpr size_t kFixed = kNodesOffset + sizeof(Count);
  if (size % kBlock != 0 || size < kFixed + kBlock) return false;
  // Some count of nodes must give a plain length from size - 16 to size - 1.
  const size_t most = (size - 1 - kFixed) / sizeof(CfsNode);
  return kFixed + most * sizeof(CfsNode) >= size - kBlock;
}

std::string storeNameOf(std::string_view uid) { return lvrx::md5Hex(uid); }

std::string storeFilePath(const std::string& name, const std::string& folder) {
  return folder + "/" + name + std::string(kStoreExtension);
}

std::string deviceDigest() { return vkmSha256(kDeviceDescriptor); }

std::string newGuidText() { return lvrx::replaceAll(lvrx::createGuid(), "-", ""); }

uint8_t newRecordMarker() { return static_cast<uint8_t>(lvrx::randomInt(kMarkerValues) + 1); }

int64_t nowMicros() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  return std::chrono::duration_cast<std::chrono::microseconds>(now).count();
}

}  // namespace vkm
