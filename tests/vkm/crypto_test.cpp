/*
 * Checks encryption, signatures and group content through the key store, partly against a separate
 * service implementation so that a shared mistake cannot pass unseen. Each test opens stores by
 * user id in the fixture's folder and works with the public keys they give out. Refused calls are
 * checked for their exact code and for leaving the output alone, and several threads finally use
 * one store at once.
 */
#include <thread>

#include "common/encoding.h"
#include "support/judges.h"
#include "vkm/fixtures.h"

namespace vkm {
namespace {

using Crypto = KeyStoreTest;
using lvrx::test::serviceCrypto;

TEST_F(Crypto, TwoUsersOfEitherKeyTypeUnderstandEachOther) {
  for (const int type : {kKeyTypeP521, kKeyTypeSecp256k1}) {
    SCOPED_TRACE(type);
    const auto sender = initVKMSDK("sender", type);
    const auto receiver = initVKMSDK("receiver", type);
    const std::string senderKey = folder.publicKeyOf("sender");
    const std::string large(40'000, 'x');
    std::string envelope, text, signature;
    ASSERT_EQ(vkmEncryptData(type, folder.publicKeyOf("receiver"), large, envelope), kOk);
    // An envelope opens only with the private key of its receiver, so even the sender is refused.
    EXPECT_EQ(sender->vkmAsyDecrypt(type, envelope, text), kErrEnvelope);
    EXPECT_EQ(receiver->vkmAsyDecrypt(type, envelope, text), kOk);
    EXPECT_TRUE(text == large);

    ASSERT_EQ(sender->vkmSignature("header", signature), kOk);
    EXPECT_EQ(serviceCrypto("verify", senderKey, "header", signature), "true");
    EXPECT_EQ(serviceCrypto("verify", senderKey, "Header", signature), "false");
    EXPECT_EQ(receiver->vkmVerifySignature("header", signature, senderKey), kOk);
    // Without a key argument the store checks against its own public key, which is why the
    // receiver's call below fails on the same signature.
    EXPECT_EQ(sender->vkmVerifySignature("header", signature), kOk);
    EXPECT_EQ(sender->vkmVerifySignature("header", signature, ""), kErrInvalidKey)
        << "an empty key must not stand for one's own";
    EXPECT_EQ(receiver->vkmVerifySignature("header", signature),
              type == kKeyTypeP521 ? kErrEccSignature : kErrSecp256k1Verify);
    // The same two ids come back with the other key type in the next round, so the open stores are
    // let go first.
    releaseVKMSDK("sender");
    releaseVKMSDK("receiver");
  }
}

TEST_F(Crypto, RefusesBadRequests) {
  const auto store = initVKMSDK(kAda, kKeyTypeP521);
  // The refused calls below share this text as their output, and the last check shows that none of
  // them touched it.
  std::string output = "kept";
  EXPECT_EQ(store->vkmAsyEncrypt(1, "data", output), kErrUnsupportedType);
  EXPECT_EQ(store->vkmAsyDecrypt(1, "data", output), kErrUnsupportedType);
  EXPECT_EQ(store->vkmSignature("", output), kErrBadParameter);
  EXPECT_EQ(store->vkmVerifySignature("data", ""), kErrBadParameter);
  EXPECT_EQ(vkmEncryptData(1, kAdaPublicKey, "data", output), kErrUnsupportedType);
  EXPECT_EQ(vkmEncryptData(kKeyTypeP521, "no key", "data", output), kErrInvalidKey);
  // The key itself is well formed but lies on secp256k1, so it fails later than "no key" does,
  // with another code.
  EXPECT_EQ(vkmEncryptData(kKeyTypeP521, kAdaPublicKey, "data", output), kErrEnvelope);

  const std::string key(32, 'k');
  EXPECT_EQ(vkmAesEncrypt(2, key, "data", output, true), kErrUnsupportedType);
  // For the same unknown algorithm, decryption reports a different code from encryption.
  EXPECT_EQ(vkmAesDecrypt(2, key, "data", output, true), kErrBadParameter);
  EXPECT_EQ(vkmAesEncrypt(kSymmetricAes, "", "data", output, true), kErrBadKeyText);
  // Leaves 20 bytes, which is no AES key length; those are 16, 24 and 32.
  EXPECT_EQ(vkmAesEncrypt(kSymmetricAes, key.substr(12), "data", output, true), kErrAesKey);
  EXPECT_EQ(vkmAesDecrypt(kSymmetricAes, key, "data", output, true), kErrAesDecrypt);
  EXPECT_EQ(output, "kept");
}

TEST_F(Crypto, GroupContentAgreesWithTheStandInService) {
  const std::string key = "0123456789abcdefFEDCBA9876543210";
  const std::string theirs = serviceCrypto("groupEncrypt", key, "to the group");
  for (const bool asText : {true, false}) {
    std::string ciphertext, text;
    ASSERT_EQ(vkmAesEncrypt(kSymmetricAes, key, "to the group", ciphertext, asText), kOk);
    // Comparing ciphertexts works only because the same key and text always give the same bytes.
    // Without the text form the output is raw, so the service's base64url answer is decoded first.
    EXPECT_EQ(ciphertext, asText ? theirs : lvrx::base64UrlDecode(theirs));
    EXPECT_EQ(vkmAesDecrypt(kSymmetricAes, key, ciphertext, text, asText), kOk);
    EXPECT_EQ(text, "to the group");
  }
}

TEST_F(Crypto, ThreadsShareOneStore) {
  const auto work = [&] {
    // Each thread opens the store itself, so the first calls may race to create it and must still
    // end up with one key pair.
    const auto store = initVKMSDK(kAda, kKeyTypeP521);
    const std::string publicKey = folder.publicKeyOf(kAda);
    for (int i = 0; i < 10; ++i) {
      std::string envelope, text, signature;
      EXPECT_EQ(vkmEncryptData(kKeyTypeP521, publicKey, "text", envelope), kOk);
      EXPECT_EQ(findVKMSDK(kAda)->vkmAsyDecrypt(kKeyTypeP521, envelope, text), kOk);
      // Signs the decrypted text, while the next call verifies the literal, so a wrong decryption
      // would show up there too.
      EXPECT_EQ(store->vkmSignature(text, signature), kOk);
      EXPECT_EQ(store->vkmVerifySignature("text", signature, publicKey), kOk);
    }
  };
  // Declared after `work`, so the threads are joined at the end of the test before anything they
  // use is destroyed.
  std::vector<std::jthread> threads;
  for (int i = 0; i < 4; ++i) threads.emplace_back(work);
}

}  // namespace
}  // namespace vkm
