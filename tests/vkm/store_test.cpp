/*
 * Checks a key store from its file upwards: that its encrypted records keep their format, that
 * damage is told and leaves the file as it was, and that opening, creating and releasing follow
 * their rules. Most tests go through initVKMSDK, findVKMSDK and releaseVKMSDK, which share the
 * folder, the password callback and the last error code, so the order of calls within a test
 * matters. The damage tests decrypt a pinned file with safeTonormal and change its plain bytes
 * before they are read again.
 */
#include <gmock/gmock.h>

#include <filesystem>

#include "alg/aes.h"
#include "common/encoding.h"
#include "support/judges.h"
#include "vkm/fixtures.h"
#include "vkm/keyderivation.h"
#include "vkm/keyinfo.h"
#include "vkm/nodetree.h"
#include "vkm/safefile.h"

namespace vkm {
namespace {

using Store = KeyStoreTest;
using namespace std::string_literals;

TEST_F(Store, OpensThePinnedFileWhateverTypeIsAskedFor) {
  folder.write(kAdaStoreFile, fixture("store.cfs"));
  // The pinned store holds a secp256k1 pair, so asking for P-521 here shows that the type in an
  // existing file wins over the argument.
  const auto store = initVKMSDK(kAda, kKeyTypeP521);
  ASSERT_TRUE(store);
  std::string key, time, text;
  EXPECT_EQ(store->vkmGetPublicKey(key, time), kOk);
  EXPECT_EQ(key, kAdaPublicKey);
  EXPECT_EQ(time, "1700000000000000");
  EXPECT_EQ(store->vkmAsyDecrypt(kKeyTypeSecp256k1, fixture("envelope.txt"), text), kOk);
  EXPECT_EQ(text, "sealed long ago");
}

TEST_F(Store, ANewFileIsPrivateAndOpenSslReadsIt) {
  ASSERT_TRUE(initVKMSDK(kAda, kKeyTypeP521, "laptop"));
  const std::string publicKey = folder.publicKeyOf(kAda);
  using std::filesystem::perms;
  EXPECT_EQ(std::filesystem::status(folder.file(kAdaStoreFile)).permissions(),
            perms::owner_read | perms::owner_write);

  const std::string plain = lvrx::test::openssl({"enc", "-d", "-aes-256-ecb", "-K", kAdaStoreKey},
                                                folder.read(kAdaStoreFile));
  ASSERT_EQ(plain.size(), nodeOffset(kNodeCount));
  EXPECT_EQ(plain.substr(0, 9), "\xFF\xCD\xFE\xCDvkst\x01");
  std::vector<std::string> names, data;
  for (int node = 0; node < kNodeCount; ++node) {
    names.emplace_back(&plain[nodeOffset(node) + kNameOffset]);
    data.emplace_back(&plain[nodeOffset(node) + kDataOffset]);
  }
  EXPECT_THAT(names,
              testing::ElementsAre(".root", ".r4", ".r3", ".r2", ".r1", ".des", ".a", ".t", ".p"));
  EXPECT_EQ(data[kDescription], "laptop");
  // The private key is stored in four pieces, whose records lie in the order .r4 to .r1. Joined
  // from r1 to r4, they must give a key whose signature the stored public key accepts.
  const std::string signature =
      lvrx::test::serviceCrypto("sign", data[kR1] + data[kR2] + data[kR3] + data[kR4], "text");
  EXPECT_EQ(findVKMSDK(kAda)->vkmVerifySignature("text", signature, data[kPublicKey]), kOk);

  ASSERT_EQ(reopen(kAda), kOk);
  EXPECT_EQ(folder.publicKeyOf(kAda), publicKey);
}

TEST_F(Store, ADamagedFileIsRefusedAndNeverReplaced) {
  const std::string path = folder.write(kAdaStoreFile, fixture("store.cfs"));
  const std::string key = storeKeyOf(folder.loginKey, kAda);
  const std::string plain = safeTonormal(path, key).value();
  // Each case overwrites `bytes` at `offset` of the plain text. Numbers are little-endian:
  // \x01\x08 makes a length of 0x0801 = 2049, one over the 2048 bytes a record takes, and \x0A
  // claims ten nodes where the file has nine. The case that opens comes last, since initVKMSDK
  // hands back a store that is already open and a later case might not read its file.
  const struct {
    const char* what;
    size_t offset;
    std::string bytes;
    int code;
  } cases[] = {
      {"magic", 4, "V", kErrBadStore},
      {"no header", 8, "\0"s, kErrBadStore},
      {"header count that wraps", 15, "\x80", kErrBadStore},
      {"header size", 2140, "\x51", kErrBadStore},
      {"one node too many", 2144, "\x0A", kErrBadStore},
      {"missing piece", nodeOffset(kR3) + kNameOffset, "x", kErrBadStore},
      {"type", nodeOffset(kType) + kDataOffset, "x", kErrBadStore},
      {"length over the field", nodeOffset(kR1) + kDataLengthOffset, "\x01\x08", kErrBadNode},
      {"negative length", nodeOffset(kR1) + kDataLengthOffset + 3, "\x80", kErrBadNode},
      {"encrypted piece", nodeOffset(kR2) + kDataOffset, "xx", kErrBadNode},
      {"the time is optional", nodeOffset(kTime) + kNameOffset, "x", kOk},
  };
  for (const auto& [what, offset, bytes, code] : cases) {
    // Encrypting again with the right key gets the changed bytes past decryption, so the checks on
    // the content have to find them. Replacing equal lengths keeps the other offsets valid.
    ASSERT_TRUE(normalTosafe(std::string(plain).replace(offset, bytes.size(), bytes), path, key));
    const std::string before = folder.read(kAdaStoreFile);
    EXPECT_EQ(initVKMSDK(kAda, kKeyTypeP521) ? kOk : vkmGetLastError(), code) << what;
    EXPECT_TRUE(folder.read(kAdaStoreFile) == before) << what;
  }
  folder.write(kAdaStoreFile, "");
  EXPECT_EQ(reopen(kAda), kErrBadStore);
}

// A bit flipped in the file garbles the block of 16 bytes around it, which the cipher does not
// notice; the store's own checks must, or the block held nothing that the keys depend on.
TEST_F(Store, AGarbledBlockIsToldOrLeavesTheKeyPair) {
  const std::string path = folder.write(kAdaStoreFile, fixture("store.cfs"));
  const std::string plain = safeTonormal(path, storeKeyOf(folder.loginKey, kAda)).value();
  const std::string storeName = storeNameOf(kAda);
  KeyInfo original;
  ASSERT_EQ(readKeyInfo(plain, storeName, original), kOk);
  for (size_t offset = 0; offset < plain.size(); offset += kAesBlockSize) {
    std::string garbled = plain;
    for (size_t i = offset; i < std::min(offset + kAesBlockSize, plain.size()); ++i) {
      // The mask changes with the position: byte 0 is XORed with 91, byte 1 with 128. Its low byte
      // is zero for one i in 256, such as 129, where 91 + 37 * 129 = 19 * 256, but the other bytes
      // of that block still change.
      garbled[i] = static_cast<char>(garbled[i] ^ (0x5B + 37 * i));
    }
    KeyInfo read;
    const int code = readKeyInfo(garbled, storeName, read);
    if (code == kOk) {
      EXPECT_EQ(read.texts.publicKey, original.texts.publicKey) << "offset " << offset;
      EXPECT_EQ(read.texts.privateKey, original.texts.privateKey) << "offset " << offset;
    } else {  // The file's reader tells a buffer without the magic as damaged.
      // Past the magic, a code that counts as damage is compared with itself and passes; another
      // code is compared with kErrBadStore and fails with both shown.
      EXPECT_EQ(code, offset < kStoreMagic.size() ? kErrStoreLocked
                      : isDamagedStoreCode(code)  ? code
                                                  : kErrBadStore)
          << offset;
    }
  }
}

TEST_F(Store, CreationNeverReplacesAStoreThatItOverlooked) {
  // As a second process would, after this one has found no file.
  vkmSetPasswordCallback([&](const std::string&, int64_t challenge, std::string& key, _CPwd) {
    // The callback may run again when the store is opened below, and must not write the file a
    // second time.
    if (!lvrx::fileExists(folder.storePath(kAda)))
      folder.write(kAdaStoreFile, fixture("store.cfs"));
    key = folder.loginKey;
    return challenge;
  });
  EXPECT_EQ(initVKMSDK(kAda, kKeyTypeP521) ? kOk : vkmGetLastError(), kErrWriteFailed);
  EXPECT_EQ(folder.publicKeyOf(kAda), kAdaPublicKey);
  for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
    EXPECT_THAT(entry.path().string(), testing::Not(testing::HasSubstr(".cfs."))) << "a draft";
  }
}

TEST_F(Store, OnlyInitCreatesAndOnlyReleaseDeletes) {
  EXPECT_FALSE(findVKMSDK(kAda));
  EXPECT_EQ(vkmGetLastError(), kErrNoStore);
  EXPECT_FALSE(lvrx::fileExists(folder.storePath(kAda)));

  const auto store = initVKMSDK(kAda, kKeyTypeP521);
  const std::string firstKey = folder.publicKeyOf(kAda);
  EXPECT_EQ(initVKMSDK(kAda, kKeyTypeSecp256k1, "ignored"), store);
  EXPECT_EQ(findVKMSDK(kAda), store);
  EXPECT_EQ(vkmGetLastError(), kErrNoStore) << "a success does not clear it";
  EXPECT_EQ(vkmSetFolder(folder.file("other")), kErrFolderInUse);

  releaseVKMSDK(kAda);
  EXPECT_FALSE(findVKMSDK(kAda));
  std::string signature;
  // The caller's pointer keeps working after the release, while the uid gets a new key pair at its
  // next use.
  EXPECT_EQ(store->vkmSignature("still usable", signature), kOk);
  EXPECT_NE(folder.publicKeyOf(kAda), firstKey);

  const auto shared = initVKMSDK(vkmPublicUid(), kKeyTypeP521);
  releaseVKMSDK("");
  // Unlike the store above, the public one is found again after its release. Holding `shared`
  // keeps the old object alive, so a different pointer does mean a new object.
  EXPECT_THAT(findVKMSDK(vkmPublicUid()), testing::AllOf(testing::NotNull(), testing::Ne(shared)));
}

TEST_F(Store, RefusesBadRequests) {
  const auto codeOf = [](const std::string& uid, int type = kKeyTypeP521, size_t description = 0) {
    return initVKMSDK(uid, type, std::string(description, 'd')) ? kOk : vkmGetLastError();
  };
  EXPECT_EQ(codeOf(std::string(128, 'u'), kKeyTypeP521, 63), kOk);
  EXPECT_EQ(codeOf(std::string(129, 'u')), kErrFolderOrUid);
  EXPECT_EQ(codeOf(kAda, kKeyTypeP521, 64), kErrBadParameter);
  EXPECT_EQ(codeOf(""), kErrFolderOrUid);
  EXPECT_EQ(codeOf(kAda, 1), kErrUnsupportedType);
  for (const size_t size : {5, 65}) {
    folder.loginKey.assign(size, 'k');
    EXPECT_EQ(codeOf(kAda), kErrStoreLocked) << size;
  }
  EXPECT_EQ(vkmSetPasswordCallback(nullptr), kErrNoPasswordCallback);
  vkmSetPasswordCallback([](const std::string&, int64_t challenge, std::string& key, _CPwd) {
    key = "a good key, but the wrong answer";
    // The callback has to return the challenge itself; one more leaves the store locked, however
    // good the key.
    return challenge + 1;
  });
  EXPECT_EQ(codeOf(kAda), kErrStoreLocked);
  EXPECT_FALSE(lvrx::fileExists(folder.storePath(kAda)));
  EXPECT_EQ(vkmSetFolder(folder.write("file", "") + "/below"), kErrFolderOrUid);
}

TEST(NodeTree, HoldsWhatFitsARecord) {
  NodeTree tree("name");
  EXPECT_FALSE(tree.encodeNode("orphan", "data", NodeTree::kRootId, false));
  ASSERT_EQ(tree.createStorage(".root", 0), NodeTree::kRootId);
  EXPECT_FALSE(tree.createStorage(std::string(32, 'n'), 0));
  EXPECT_FALSE(tree.createStorage("\xC3\xA9", 0));
  EXPECT_FALSE(tree.encodeNode("long", std::string(2049, 'x'), 0, false));
  // Both ends of the range must survive encryption. The same name is encoded twice, and getNode
  // must then give the later data. A tree with another name cannot decode the leaf, so an
  // encrypted record is tied to its store's name.
  for (const std::string& data : {std::string(), std::string(2048, 'x')}) {
    ASSERT_TRUE(tree.encodeNode("leaf", data, 0, /*encrypt=*/true));
    const CfsNode& leaf = *tree.getNode("leaf", 0, NodeKind::Leaf);
    EXPECT_EQ(tree.decodeNode(leaf), data);
    EXPECT_FALSE(NodeTree("another store").decodeNode(leaf));
  }
}

// The longest key text takes the sponge far beyond the 32 bytes that any SHA3-256 could confirm.
TEST(KeyDerivation, MatchesASeparateImplementation) {
  // The leading 0xFF is negative where char is signed, so that conversion is tested too.
  const std::string stream =
      KCS("\xFF" + std::string(63, 'k'), std::string(128, 'u'), _CPwd::BackupKey, "1.0.20");
  EXPECT_EQ(lvrx::hexEncode(KDFS(stream)),
            "f9bcd71be5d56edf3070ac57aaf4c4a895b1bc9f7fdd276fd1fab8c4c18e3af1");
  // The case of the login key's first letter makes no difference to the store key.
  EXPECT_EQ(storeKeyOf("Secret1", kAda), storeKeyOf("secret1", kAda));
}

}  // namespace
}  // namespace vkm
