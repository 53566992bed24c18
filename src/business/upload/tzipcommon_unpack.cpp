// minizip reads the container only; an entry is decrypted, inflated and checked here.

#include <minizip/unzip.h>

#include <array>
#include <memory>
#include <optional>

#include "business/upload/stagedfile.h"
#include "business/upload/tzipcommon.h"
#include "business/upload/zipcipher.h"
#include "common/files.h"
#include "platform/file.h"
#include "tlog/log.h"

namespace lvrx {
namespace {

constexpr size_t kBlockSize = 65536;
constexpr size_t kMaxNameSize = 260;
constexpr uLong kStoredMethod = 0;
constexpr uLong kDataDescriptorFlag = 8;

// Writes the content of the archive's open entry to a file.
class EntryReader {
 public:
  EntryReader(unzFile archive, const unz_file_info64& info, platform::File& output)
      : archive_(archive), info_(info), output_(output) {}
  EntryReader(const EntryReader&) = delete;
  EntryReader& operator=(const EntryReader&) = delete;
  ~EntryReader() { inflateEnd(&stream_); }

  // False when the password is certainly wrong; one wrong password in 256 fails only at the CRC.
  bool unlock(const std::string& password) {
    if (!(info_.flag & ZipCipher::kEncryptedFlag)) return true;
    cipher_.emplace(password);
    std::array<char, ZipCipher::kHeaderSize> header;
    // A writer that streams does not know the CRC yet and takes the time's high byte instead.
    const char check = info_.flag & kDataDescriptorFlag ? static_cast<char>(info_.dosDate >> 8)
                                                        : ZipCipher::checkByteOfCrc(info_.crc);
    return read(header) == std::ssize(header) && header.back() == check;
  }

  bool extract() {
    const bool stored = info_.compression_method == kStoredMethod;
    if (!stored && info_.compression_method != Z_DEFLATED) return false;
    if (inflateInit2(&stream_, -MAX_WBITS) != Z_OK) return false;
    std::vector<char> input(kBlockSize);
    int count = 0;
    while ((count = read(input)) > 0) {
      const auto block = std::span(input).first(static_cast<size_t>(count));
      if (!(stored ? write(block) : inflateAndWrite(block))) return false;
    }
    return count == 0 && size_ == info_.uncompressed_size && crc_ == info_.crc;
  }

  uint64_t size() const { return size_; }

 private:
  // The number of bytes read; negative on failure.
  int read(std::span<char> buffer) {
    const int count = unzReadCurrentFile(archive_, buffer.data(), buffer.size());
    if (cipher_ && count > 0) cipher_->decrypt(buffer.first(static_cast<size_t>(count)));
    return count;
  }

  bool inflateAndWrite(std::span<char> block) {
    stream_.next_in = reinterpret_cast<Bytef*>(block.data());
    stream_.avail_in = static_cast<uInt>(block.size());
    do {
      stream_.next_out = reinterpret_cast<Bytef*>(inflated_.data());
      stream_.avail_out = static_cast<uInt>(inflated_.size());
      const int status = inflate(&stream_, Z_NO_FLUSH);
      if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR) return false;
      if (!write(std::span(inflated_).first(inflated_.size() - stream_.avail_out))) return false;
    } while (stream_.avail_out == 0);
    return true;
  }

  bool write(std::span<const char> bytes) {
    crc_ = crc32_z(crc_, reinterpret_cast<const Bytef*>(bytes.data()), bytes.size());
    size_ += bytes.size();
    return size_ <= info_.uncompressed_size && output_.write({bytes.data(), bytes.size()});
  }

  unzFile archive_;
  const unz_file_info64& info_;
  platform::File& output_;
  z_stream stream_{};
  std::optional<ZipCipher> cipher_;
  std::vector<char> inflated_ = std::vector<char>(kBlockSize);
  uLong crc_ = 0;
  uint64_t size_ = 0;
};

bool extract_currentfile(unzFile archive, const std::string& destination,
                         const std::string& password, std::string& entryName) {
  const std::string where = " dest: " + destination;
  unz_file_info64 info{};
  std::array<char, kMaxNameSize + 1> name{};
  int error =
      unzGetCurrentFileInfo64(archive, &info, name.data(), kMaxNameSize, nullptr, 0, nullptr, 0);
  if (error != UNZ_OK) {
    LOG_ERROR << "unzipfile unzGetCurrentFileInfo64:" << where << " err:" << error;
    return false;
  }
  entryName = name.data();

  platform::File output(destination.c_str(), platform::File::Mode::Overwrite);
  if (!output.isOpen()) {
    LOG_ERROR << "unzipfile open file:" << where << "failure";
    return false;
  }
  EntryReader entry(archive, info, output);
  error = unzOpenCurrentFile2(archive, nullptr, nullptr, /*raw=*/1);
  if (error == UNZ_OK && !entry.unlock(password)) error = UNZ_CRCERROR;
  if (error != UNZ_OK) {
    LOG_ERROR << "unzipfile unzOpenCurrentFilePassword:" << where << " err:" << error;
    return false;
  }
  LOG_INFO << "unzipfile write file:" << where << "begin write length " << info.uncompressed_size;
  const bool extracted = entry.extract();
  LOG_INFO << "unzipfile write file:" << where << " end write length " << entry.size();
  return extracted && output.close();
}

bool unZlibFiletmp(const std::string& zipPath, const std::string& destination,
                   const std::string& password, std::string& entryName, StagedFile::Access access) {
  // minizip's own opening would wait on a pipe, and its reads never end on a device.
  if (!isRegularFile(zipPath)) {
    LOG_ERROR << "unzipfile not a file:" << zipPath << " dest: " << destination;
    return false;
  }
  const std::unique_ptr<void, int (*)(unzFile)> archive(unzOpen64(zipPath.c_str()), unzClose);
  if (!archive) {
    LOG_ERROR << "unzipfile unzOpen64:" << zipPath << " dest: " << destination;
    return false;
  }
  unz_global_info64 contents{};
  if (const int error = unzGetGlobalInfo64(archive.get(), &contents); error != UNZ_OK) {
    LOG_ERROR << "unzipfile unzGetGlobalInfo64:" << zipPath << " dest: " << destination
              << " err:" << error;
    return false;
  }
  StagedFile output(destination, access);
  for (uint64_t entry = 0; entry < contents.number_entry; ++entry) {
    if (entry > 0 && unzGoToNextFile(archive.get()) != UNZ_OK) return false;
    if (!extract_currentfile(archive.get(), output.path(), password, entryName)) return false;
  }
  return contents.number_entry > 0 && output.commit();
}

}  // namespace

bool unZlibFile(const std::string& zipPath, const std::string& destination,
                const std::string& password, std::string& entryName, StagedFile::Access access) {
  if (password.empty()) return copyFileStream(zipPath, destination, access);
  return !isSameFile(zipPath, destination) &&
         unZlibFiletmp(zipPath, destination, password, entryName, access);
}

bool copyFileStream(const std::string& source, const std::string& destination,
                    StagedFile::Access access) {
  if (isSameFile(source, destination)) return true;
  StagedFile copy(destination, access);
  return copyFile(source, copy.path()) && copy.commit();
}

}  // namespace lvrx
