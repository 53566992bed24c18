// minizip writes the container only; the entry is deflated and encrypted here.

#include <minizip/zip.h>

#include <algorithm>
#include <array>
#include <optional>

#include "business/upload/stagedfile.h"
#include "business/upload/tzipcommon.h"
#include "business/upload/zipcipher.h"
#include "common/files.h"
#include "platform/codepage.h"
#include "platform/system.h"
#include "tlog/log.h"

namespace lvrx {
namespace {

constexpr int kMemoryLevel = 8;
constexpr size_t kBlockSize = 16384;
constexpr int64_t kMaxSize = 0xFFFFFFFE;  // Without zip64, sizes and offsets have 32 bits.
// The entry flag that says its name is UTF-8; without it, readers take the name as code page 437.
constexpr uLong kUtf8NameFlag = 1 << 11;

// unzip takes the flag only on an entry made on Unix, and turns the name of one made on FAT from
// code page 437 whatever the flag says. So a marked entry says Unix (zip's format 2.0), with the
// attributes of a file that the user may write and others read; the others stay as they were.
constexpr uLong kMadeOnUnix = (3 << 8) | 20;
constexpr uLong kUnixFileAttributes = 0100644UL << 16;

uLong nameFlags(const std::string& name) {
  const bool ascii = std::ranges::all_of(name, [](char c) { return (c & 0x80) == 0; });
  // Only a name that is UTF-8 may claim to be: one that is not would change in the round trip.
  return !ascii && wideToUtf8(utf8ToWide(name.c_str()).c_str()) == name ? kUtf8NameFlag : 0;
}

struct Checksum {
  void add(std::string_view block) {
    crc = crc32_z(crc, reinterpret_cast<const Bytef*>(block.data()), block.size());
    size += block.size();
  }
  bool operator==(const Checksum&) const = default;

  uLong crc = 0;
  uint64_t size = 0;
};

std::optional<Checksum> fileCrc(const std::string& path) {
  Checksum sum;
  if (readFileBlocks(path, [&](std::string_view block) { sum.add(block); })) return sum;
  LOG_ERROR << "error in reading " << path;
  return std::nullopt;
}

// Fills the archive's open entry.
class EntryWriter {
 public:
  EntryWriter(zipFile archive, const std::string& password, uLong crc) : archive_(archive) {
    ok_ = deflateInit2(&stream_, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, kMemoryLevel,
                       Z_DEFAULT_STRATEGY) == Z_OK;
    if (password.empty()) return;
    cipher_.emplace(password);
    std::array<char, ZipCipher::kHeaderSize> header;
    platform::fillRandom({reinterpret_cast<uint8_t*>(header.data()), header.size()});
    header.back() = ZipCipher::checkByteOfCrc(crc);
    store(header);
  }
  EntryWriter(const EntryWriter&) = delete;
  EntryWriter& operator=(const EntryWriter&) = delete;
  ~EntryWriter() { deflateEnd(&stream_); }

  void write(std::string_view block) {
    written_.add(block);
    compress(block, Z_NO_FLUSH);
  }

  // False after any failure, and when the file has changed since `expected` was taken.
  bool finish(const Checksum& expected) {
    compress({}, Z_FINISH);
    return ok_ && written_ == expected &&
           zipCloseFileInZipRaw64(archive_, expected.size, expected.crc) == ZIP_OK;
  }

 private:
  void compress(std::string_view block, int flush) {
    stream_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(block.data()));
    stream_.avail_in = static_cast<uInt>(block.size());
    std::array<char, kBlockSize> output;
    do {
      stream_.next_out = reinterpret_cast<Bytef*>(output.data());
      stream_.avail_out = output.size();
      ok_ = ok_ && deflate(&stream_, flush) != Z_STREAM_ERROR;
      store(std::span(output).first(output.size() - stream_.avail_out));
    } while (ok_ && stream_.avail_out == 0);
  }

  void store(std::span<char> bytes) {
    if (cipher_) cipher_->encrypt(bytes);
    ok_ = ok_ && zipWriteInFileInZip(archive_, bytes.data(), bytes.size()) == ZIP_OK;
  }

  zipFile archive_;
  z_stream stream_{};
  std::optional<ZipCipher> cipher_;
  Checksum written_;
  bool ok_ = false;
};

bool addFileToZip(zipFile archive, const std::string& name, const std::string& source,
                  const std::string& password) {
  const auto sum = fileCrc(source);
  if (!sum) return false;
  const uLong names = nameFlags(name);
  zip_fileinfo noDate{};
  if (names == kUtf8NameFlag) noDate.external_fa = kUnixFileAttributes;
  const int error = zipOpenNewFileInZip4_64(
      archive, name.c_str(), &noDate, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
      Z_DEFAULT_COMPRESSION, /*raw=*/1, -MAX_WBITS, kMemoryLevel, Z_DEFAULT_STRATEGY,
      /*password=*/nullptr, /*crcForCrypting=*/0, names == kUtf8NameFlag ? kMadeOnUnix : 0,
      (password.empty() ? 0 : ZipCipher::kEncryptedFlag) | names, /*zip64=*/0);
  if (error != ZIP_OK) {
    LOG_ERROR << "zipfile zipOpenNewFileInZip5:" << name << " err:" << error;
    return false;
  }
  EntryWriter entry(archive, password, sum->crc);
  return readFileBlocks(source, [&](std::string_view block) { entry.write(block); }) &&
         entry.finish(*sum);
}

}  // namespace

bool zipDirectory(const std::string& source, const std::string& zipPath,
                  const std::vector<std::string>& names, const std::string& password,
                  const std::string& root) {
  if (names.size() != 1 || names.front().empty()) return false;
  if (fileSize(source) > kMaxSize || isSameFile(source, zipPath)) return false;
  const std::string name = root.empty() ? names.front() : root + "/" + names.front();

  StagedFile output(zipPath);
  const zipFile archive = zipOpen64(output.path().c_str(), APPEND_STATUS_CREATE);
  if (!archive) return false;
  const bool added = addFileToZip(archive, name, source, password);
  const bool closed = zipClose(archive, nullptr) == ZIP_OK;
  return added && closed && fileSize(output.path()) <= kMaxSize && output.commit();
}

}  // namespace lvrx
