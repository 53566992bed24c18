// The plain form of a store file. The records are copied to and from the file as they stand:
//
//   kStoreMagic, a 64-bit count (1), a CfsHeader, a 64-bit count, that many CfsNodes
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace vkm {

static_assert(std::endian::native == std::endian::little);

inline constexpr std::string_view kStoreMagic = "\xFF\xCD\xFE\xCDvkst";
inline constexpr std::string_view kFormatVersion = "1.0.3";
inline constexpr std::string_view kStoreExtension = ".cfs";

// A zero-filled field of a record.
template <size_t Size>
struct Field {
  static constexpr size_t kSize = Size;

  // Cuts what does not fit.
  void assign(std::string_view value) {
    bytes = {};
    value.copy(bytes.data(), Size);
  }

  std::string_view all() const { return {bytes.data(), Size}; }

  // Up to the first zero byte, or all of the field.
  std::string_view text() const { return all().substr(0, all().find('\0')); }

  std::array<char, Size> bytes{};
};

// Written once, when the store is made; readers check `size`, the signature and the digest.
struct CfsHeader {
  uint8_t marker = 0;
  Field<64> storeId;
  Field<8> version;
  Field<1024> signature;  // Of deviceDigest(), by the store's key.
  Field<32> nodeDigest;   // SHA-256 of the nodes' data texts.
  Field<995> reserved;
  int32_t size = 0;
};
static_assert(sizeof(CfsHeader) == 2128);

enum class NodeKind : int32_t { Storage = 0, Leaf = 1 };

struct NodeKeyBlock {
  Field<16> tag;
  Field<16> salt;
  Field<32> maskedKey;
};

struct CfsNode {
  uint8_t marker = 0;
  Field<7> reserved1;
  int64_t id = 0;
  int64_t parentId = 0;
  Field<16> reserved2;
  NodeKind kind = NodeKind::Storage;
  int32_t alwaysOne = 1;
  int32_t nameLength = 0;
  Field<32> name;
  int32_t storageNameLength = 0;
  Field<2048> storageName;
  int32_t dataLength = 0;
  Field<2048> data;
  int32_t keyBlockLength = 0;
  NodeKeyBlock keyBlock;
  int32_t encrypted = 0;
  int32_t reserved3 = 0;
};
static_assert(sizeof(CfsNode) == 4264 && offsetof(CfsNode, data) == 2140);

template <typename Record>
std::string_view bytesOfRecord(const Record& record) {
  static_assert(std::has_unique_object_representations_v<Record>, "padding would leak memory");
  return {reinterpret_cast<const char*>(&record), sizeof record};
}

// What `bytes` lacks of the record reads as zero.
template <typename Record>
Record recordFrom(std::string_view bytes) {
  std::array<char, sizeof(Record)> raw{};
  bytes.copy(raw.data(), raw.size());
  return std::bit_cast<Record>(raw);
}

std::string serializeCfs(const std::vector<CfsNode>& nodes, std::string_view signature);

// kErrStoreLocked without the magic; kErrBadStore without a sound header and at least one node.
int parseCfs(std::string_view buffer, std::vector<CfsNode>& nodes);

// Whether the buffer holds exactly a header and its nodes, whose data texts match its digest, whose
// unused bytes are zero and whose lengths are those of their fields' texts. An encrypted node's
// data is judged by its tag, which only its reader can check.
bool isWholeCfs(std::string_view buffer);

// The first header; zero where the buffer is too short to hold it.
CfsHeader cfsHeaderOf(std::string_view buffer);

// Whether a store file, which pads its buffer to whole cipher blocks, can be `size` bytes long.
bool isStoreFileSize(size_t size);

// The name of a user's store, and the file of a store or backup of that name.
std::string storeNameOf(std::string_view uid);
std::string storeFilePath(const std::string& name, const std::string& folder);

// A constant of the format; despite its name it does not depend on the machine.
std::string deviceDigest();

// 32 upper-case hexadecimal digits.
std::string newGuidText();

// The random first byte of a record, 1 to 7.
uint8_t newRecordMarker();

int64_t nowMicros();

}  // namespace vkm
