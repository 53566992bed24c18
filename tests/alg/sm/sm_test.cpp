#include "alg/sm/sm.h"

#include <gtest/gtest.h>

#include "alg/base64.h"
#include "alg/ecc/ecdsa.h"
#include "common/encoding.h"
#include "support/judges.h"
#include "support/tempdir.h"

namespace vkm {
namespace {

using lvrx::base64UrlDecode;
using lvrx::hexEncode;
using lvrx::test::openssl;

const std::string kData = "not a whole number of blocks";

class Sm2 : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(sm2_generateKey(publicKey, privateKey), kOk);
    dir.write("key.der", base64UrlDecode(privateKey));
  }

  std::string pkeyutl(std::vector<std::string> arguments, std::string_view input) {
    arguments.insert(arguments.begin(), {"pkeyutl", "-keyform", "DER", "-inkey",
                                         dir.file("key.der"), "-in", dir.write("input", input)});
    return openssl(arguments);
  }

  lvrx::test::TempDir dir;
  std::string publicKey;
  std::string privateKey;
};

TEST_F(Sm2, SignaturesUseTheEmptyIdentifier) {
  std::string ours;
  ASSERT_EQ(sm2_sign(privateKey, kData, ours), kOk);
  const std::string file = dir.write("signature", base64UrlDecode(ours));
  pkeyutl({"-verify", "-rawin", "-digest", "sm3", "-sigfile", file}, kData);

  const std::string theirs = encodeBase64Url(pkeyutl({"-sign", "-rawin", "-digest", "sm3"}, kData));
  EXPECT_EQ(sm2_verify(publicKey, kData, theirs), kOk);
  EXPECT_EQ(sm2_verify(publicKey, kData + "!", theirs), kErrEngine);
  EXPECT_EQ(sm2_verify(publicKey, kData, "not DER"), kErrEngine);

  const std::string withDefaultId =
      pkeyutl({"-sign", "-rawin", "-digest", "sm3", "-pkeyopt", "distid:1234567812345678"}, kData);
  EXPECT_EQ(sm2_verify(publicKey, kData, encodeBase64Url(withDefaultId)), kErrEngine);
}

TEST_F(Sm2, EncryptionAgreesWithOpenSsl) {
  std::string text;
  ASSERT_EQ(sm2_encrypt(publicKey, kData, text), kOk);
  EXPECT_EQ(pkeyutl({"-decrypt"}, base64UrlDecode(text)), kData);

  std::string theirs = pkeyutl({"-encrypt"}, kData);
  ASSERT_EQ(sm2_decrypt(privateKey, encodeBase64Url(theirs), text), kOk);
  EXPECT_EQ(text, kData);
  theirs.back() ^= 1;
  EXPECT_EQ(sm2_decrypt(privateKey, encodeBase64Url(theirs), text), kErrSm2Decrypt);
  EXPECT_EQ(sm2_decrypt(privateKey, "*", text), kErrSm2Decrypt);
}

TEST_F(Sm2, RefusesOtherKeysAndEmptyInput) {
  KeyTexts other;
  ASSERT_EQ(secp256k1Generate(other), kOk);
  const struct {
    KeyTexts keys;
    std::string data;
    int code;
  } cases[] = {{other, kData, kErrInvalidKey},
               {{"no key", "no key"}, kData, kErrInvalidKey},
               {{}, kData, kErrBadParameter},
               {{publicKey, privateKey}, "", kErrBadParameter}};
  std::string output;
  for (const auto& [keys, data, code] : cases) {
    EXPECT_EQ(sm2_sign(keys.privateKey, data, output), code);
    EXPECT_EQ(sm2_verify(keys.publicKey, data, "AAAA"), code);
    EXPECT_EQ(sm2_encrypt(keys.publicKey, data, output), code);
    EXPECT_EQ(sm2_decrypt(keys.privateKey, data, output), code);
  }
}

// GB/T 32905, example 1.
TEST(Sm3, MatchesThePublishedVector) {
  std::string digest;
  ASSERT_EQ(sm3("abc", digest), kOk);
  EXPECT_EQ(digest.size(), 43u);
  EXPECT_EQ(hexEncode(base64UrlDecode(digest)),
            "66c7f0f462eeedd9d1f2d46bdc10e4e24167c4875cf2f7a2297da02b8f4ba8e0");
  EXPECT_EQ(sm3("", digest), kErrBadParameter);
}

const std::string kKey = "0123456789abcdef";
const std::string kIv = "an IV of 16 byte";

TEST(Sm4, AgreesWithOpenSslInEveryMode) {
  int number = 0;
  for (const char* cipher : {"-sm4-ecb", "-sm4-cbc", "-sm4-cfb", "-sm4-ctr", "-sm4-ofb"}) {
    const Sm4Mode mode{number++};
    const std::string expected = encodeBase64Url(
        openssl({"enc", cipher, "-K", hexEncode(kKey), "-iv", hexEncode(kIv)}, kData));
    std::string output;
    EXPECT_EQ(sm4_encrypt(kData, kKey, kIv, mode, output), kOk) << cipher;
    EXPECT_EQ(output, expected) << cipher;
    EXPECT_EQ(sm4_decrypt(expected, kKey, kIv, mode, output), kOk) << cipher;
    EXPECT_EQ(output, kData) << cipher;
    EXPECT_EQ(sm4_encrypt(kData, kKey, "short", mode, output),
              mode == Sm4Mode::Ecb ? kOk : kErrBadParameter);
  }
}

TEST(Sm4, RefusesBadInput) {
  std::string output;
  EXPECT_EQ(sm4_encrypt(kData, kKey, kIv, Sm4Mode{5}, output), kErrBadParameter);
  EXPECT_EQ(sm4_encrypt(kData, kKey + "!", kIv, Sm4Mode::Cbc, output), kErrBadParameter);
  EXPECT_EQ(sm4_decrypt(encodeBase64Url(kIv), kKey, kIv, Sm4Mode::Cbc, output), kErrBadParameter);
  EXPECT_EQ(sm4_decrypt("*", kKey, kIv, Sm4Mode::Ctr, output), kErrBadParameter);
  EXPECT_EQ(output, "");
}

}  // namespace
}  // namespace vkm
