#include "alg/aes.h"

#include <gtest/gtest.h>

#include "common/encoding.h"
#include "support/judges.h"

namespace vkm {
namespace {

using lvrx::hexEncode;

const std::string kKey = "0123456789abcdefFEDCBA9876543210";
const std::string kIv = "an IV of 16 byte";
const std::string kData = "more than two blocks, and not a whole number";

TEST(Aes, AgreesWithOpenSsl) {
  const std::pair<AesMode, std::string> modes[] = {
      {AesMode::Ecb, "ecb"}, {AesMode::Cbc, "cbc"}, {AesMode::Ctr, "ctr"}};
  for (const auto& [mode, name] : modes) {
    for (const size_t keySize : {16, 24, 32}) {
      const std::string key = kKey.substr(0, keySize);
      const std::string cipher = "-aes-" + std::to_string(keySize * 8) + "-" + name;
      const std::string expected =
          lvrx::test::openssl({"enc", cipher, "-K", hexEncode(key), "-iv", hexEncode(kIv)}, kData);
      std::string output;
      EXPECT_EQ(aes_encryptData(kData, output, key, kIv, mode), kOk) << cipher;
      EXPECT_EQ(output, expected) << cipher;
      EXPECT_EQ(aes_decryptData(expected, output, key, kIv, mode), kOk) << cipher;
      EXPECT_EQ(output, kData) << cipher;
    }
  }
}

// IEEE 1619, vector 2.
TEST(Aes, XtsTakesBothKeysInOne) {
  const std::string key = std::string(16, '\x11') + std::string(16, '\x22');
  std::string tweak(16, '\0');
  std::fill_n(tweak.begin(), 5, '\x33');
  const std::string data(32, '\x44');
  std::string ciphertext;
  std::string opened;
  ASSERT_EQ(aes_encryptData(data, ciphertext, key, tweak, AesMode::Xts), kOk);
  EXPECT_EQ(hexEncode(ciphertext),
            "c454185e6a16936e39334038acef838bfb186fff7480adc4289382ecd6d394f0");
  ASSERT_EQ(aes_decryptData(ciphertext, opened, key, tweak, AesMode::Xts), kOk);
  EXPECT_EQ(opened, data);
}

TEST(Aes, RefusesBadArgumentsAndKeepsTheOutput) {
  const struct {
    const char* why;
    size_t dataSize, keySize, ivSize;
    AesMode mode;
    int encryptCode, decryptCode;
  } cases[] = {
      {"key size", 32, 20, 16, AesMode::Ecb, kErrAesKey, kErrAesKey},
      {"short CBC IV", 32, 16, 15, AesMode::Cbc, kErrBadIv, kErrBadIv},
      {"no CTR IV", 32, 16, 0, AesMode::Ctr, kErrBadIv, kErrBadIv},
      {"short XTS IV", 32, 32, 8, AesMode::Xts, kErrBadIv, kErrBadIv},
      {"no data", 0, 16, 16, AesMode::Cbc, kErrBadParameter, kErrBadParameter},
      {"one XTS key", 32, 16, 16, AesMode::Xts, kErrAesInit, kErrAesDecrypt},
      {"less than an XTS block", 15, 32, 16, AesMode::Xts, kErrAesEncrypt, kErrAesDecrypt},
      {"unknown mode", 32, 16, 16, AesMode{4}, kErrAesInit, kErrAesDecrypt},
  };
  std::string output = "kept";
  for (const auto& c : cases) {
    const std::string data = kData.substr(0, c.dataSize);
    const std::string key = kKey.substr(0, c.keySize);
    const std::string iv = kIv.substr(0, c.ivSize);
    EXPECT_EQ(aes_encryptData(data, output, key, iv, c.mode), c.encryptCode) << c.why;
    EXPECT_EQ(aes_decryptData(data, output, key, iv, c.mode), c.decryptCode) << c.why;
  }
  EXPECT_EQ(aes_decryptData(kKey, output, kKey, {}, AesMode::Ecb), kErrAesDecrypt) << "padding";
  EXPECT_EQ(output, "kept");
}

// The openssl program has no CCM, so Node judges.
TEST(AesCcm, AgreesWithNodeAndNoticesEveryChange) {
  const CcmParameters parameters{kKey, "1234567", "context"};
  const std::string script = R"(
    const [, key, data] = process.argv;
    const ccm = require('crypto').createCipheriv('aes-256-ccm', key, '1234567', {authTagLength: 16});
    ccm.setAAD(Buffer.from('context'), {plaintextLength: data.length});
    process.stdout.write(Buffer.concat([ccm.update(data), ccm.final(), ccm.getAuthTag()]));)";
  std::string ciphertext;
  std::string tag;
  ASSERT_EQ(aesCcmEncrypt(parameters, kData, ciphertext, tag), kOk);
  EXPECT_EQ(ciphertext + tag, lvrx::test::outputOf({"node", "-e", script, kKey, kData}, ""));

  std::string opened;
  EXPECT_EQ(aesCcmDecrypt({kKey, "1234567", "contexT"}, ciphertext, tag, opened), kErrEngine);
  EXPECT_EQ(aesCcmDecrypt(parameters, "x" + ciphertext.substr(1), tag, opened), kErrEngine);
  EXPECT_EQ(aesCcmDecrypt(parameters, {}, tag, opened), kErrEngine) << "empty data has a tag too";
  EXPECT_EQ(opened, "");
  EXPECT_EQ(aesCcmDecrypt(parameters, ciphertext, tag, opened), kOk);
  EXPECT_EQ(opened, kData);

  ASSERT_EQ(aesCcmEncrypt(parameters, {}, ciphertext, tag), kOk);
  EXPECT_EQ(aesCcmDecrypt(parameters, {}, tag, opened), kOk);
}

}  // namespace
}  // namespace vkm
