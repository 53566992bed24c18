// Key-store and backup files. They are some 40 kB, encrypted and mostly zeros, so an input is a
// list of edits to the fields of a valid backup's plaintext, which is then encrypted again.
#include <fuzzer/FuzzedDataProvider.h>

#include "alg/aes.h"
#include "common/files.h"
#include "fuzz/support/target.h"
#include "support/keystorefolder.h"
#include "vkm/backupheader.h"
#include "vkm/keyderivation.h"

namespace lvrx::fuzz {
namespace {

using namespace vkm;

constexpr char kMe[] = "me@example.com";
constexpr size_t kCountSize = sizeof(uint64_t);
constexpr size_t kMaxEditSize = 16;
constexpr int kMaxEdits = 6;  // More would seldom leave a store that gets past the first check.

// Optional, so that the folder is made in setUp() and not during static initialization.
std::optional<test::KeyStoreFolder> folder;
std::shared_ptr<IVKMSDK> validStore;
std::string validImage;  // A BackupHeader, then the plain store.
std::vector<size_t> fieldOffsets;

std::string backupKey() {
  return KDFS(KCS(folder->backupKey, kMe, _CPwd::BackupKey, kFormatVersion));
}

std::string encrypt(std::string_view plain, const std::string& key) {
  std::string ciphertext;
  aes_encryptData(plain, ciphertext, key, {}, AesMode::Ecb);
  return ciphertext;
}

// Lists where the fields of the image start, so that edits can hit them directly. After the
// BackupHeader come the magic, an 8-byte count, the CfsHeader, the node count and the nodes, one
// directly after another. If the BackupHeader took 100 bytes and the magic 4, headerCount would be
// 104 and the CfsHeader would start at 112.
std::vector<size_t> findFields(size_t imageSize) {
  const size_t headerCount = sizeof(BackupHeader) + kStoreMagic.size();
  const size_t nodeCount = headerCount + kCountSize + sizeof(CfsHeader);
  std::vector<size_t> offsets{offsetof(BackupHeader, uid),
                              offsetof(BackupHeader, version),
                              offsetof(BackupHeader, magic),
                              sizeof(BackupHeader),
                              headerCount,
                              nodeCount - sizeof(CfsHeader::size),
                              nodeCount};
  for (size_t node = nodeCount + kCountSize; node < imageSize; node += sizeof(CfsNode)) {
    for (const size_t field :
         {offsetof(CfsNode, parentId), offsetof(CfsNode, kind), offsetof(CfsNode, nameLength),
          offsetof(CfsNode, name), offsetof(CfsNode, storageNameLength),
          offsetof(CfsNode, dataLength), offsetof(CfsNode, data), offsetof(CfsNode, keyBlockLength),
          offsetof(CfsNode, encrypted)}) {
      offsets.push_back(node + field);
    }
  }
  return offsets;
}

// ConsumeEnum() draws from 0 to kMaxValue, which therefore has to equal the last enumerator.
enum class Edit { AtField, Anywhere, Cut, kMaxValue = Cut };

std::string editedImage(std::string_view input) {
  FuzzedDataProvider edits(reinterpret_cast<const uint8_t*>(input.data()), input.size());
  const auto upTo = [&](size_t highest) {
    return edits.ConsumeIntegralInRange<size_t>(0, highest);
  };
  std::string image = validImage;
  size_t size = image.size();
  for (int count = 0; count < kMaxEdits && edits.remaining_bytes() > 0; ++count) {
    const auto edit = edits.ConsumeEnum<Edit>();
    // upTo() includes its limit, hence the -1 for an index. A byte offset may equal the image's
    // size, which replace() still accepts.
    const size_t offset = edit == Edit::AtField ? fieldOffsets[upTo(fieldOffsets.size() - 1)]
                                                : upTo(validImage.size());
    // The last Cut decides the length. After a cut at 100, the bytes written there are dropped by
    // the final substr(), unless a later cut at 500 brings them back.
    if (edit == Edit::Cut) size = offset;
    const std::string bytes = edits.ConsumeBytesAsString(upTo(kMaxEditSize));
    // Replaces as many bytes as it inserts, so fields behind the edit keep their offsets. Bytes
    // that run over the end lengthen the image, but the final substr() never returns more than the
    // valid image's size.
    image.replace(offset, bytes.size(), bytes);
  }
  return image.substr(0, size);
}

// Whether the store file opens, and its keys work together.
bool storeWorks() {
  test::KeyStoreFolder::forgetOpenStores();
  const std::shared_ptr<IVKMSDK> store = findVKMSDK(kMe);
  if (!store) return false;
  std::string signature;
  std::string envelope;
  std::string opened;
  // The codes of these calls are ignored; the last line judges them by the signature and the
  // decrypted text.
  store->vkmSignature(kMe, signature);
  store->vkmAsyEncrypt(kKeyTypeP521, kMe, envelope);
  store->vkmAsyDecrypt(kKeyTypeP521, envelope, opened);
  return store->vkmVerifySignature(kMe, signature) == kOk && opened == kMe;
}

}  // namespace

Seeds setUp() {
  folder.emplace();
  validStore = initVKMSDK(kMe, kKeyTypeP521, "a description");
  std::string path;
  check(validStore && validStore->vkmGetBkCFS(path, "a tip") == kOk);
  const std::string backup = readFile(path).value();
  std::string plain;
  check(aes_decryptData(backup.substr(sizeof(BackupHeader)), plain, backupKey(), {},
                        AesMode::Ecb) == kOk);
  // The BackupHeader is not encrypted, so it is split off before the decryption and put back in
  // front of the plain store.
  validImage = backup.substr(0, sizeof(BackupHeader)) + plain;
  fieldOffsets = findFields(validImage.size());
  return {};  // The empty list of edits, which libFuzzer tries by itself.
}

void run(std::string_view input) {
  const std::string image = editedImage(input);
  const std::string header = image.substr(0, sizeof(BackupHeader));
  // Starts at header.size() because the image may be shorter than a BackupHeader: cut to 10 bytes,
  // it gives a header of 10 and an empty plain part, where a fixed offset would make substr()
  // throw.
  const std::string plain = image.substr(header.size());

  const std::string backup = folder->write("backup.cfs", header + encrypt(plain, backupKey()));
  std::map<std::string, BackupFileInfo> infos;
  vkmGetBackFileInfo({backup}, infos);
  // A restore that reports success must leave a store whose keys work.
  if (validStore->vkmRestoreCFS(backup) == kOk) return check(storeWorks());

  // A rejected image is tried as the store file itself, without the BackupHeader and under the
  // store's key. It may well be refused there, so the result of storeWorks() is ignored.
  check(writeFile(folder->storePath(kMe), encrypt(plain, storeKeyOf(folder->loginKey, kMe))));
  storeWorks();
}

}  // namespace lvrx::fuzz
