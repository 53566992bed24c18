#include "alg/ecc/ecdsa.h"

#include <gtest/gtest.h>

#include "alg/base64.h"
#include "common/encoding.h"
#include "support/judges.h"
#include "support/tempdir.h"

namespace vkm {
namespace {

using lvrx::base64UrlDecode;
using lvrx::test::openssl;

TEST(Ecdsa, AgreesWithOpenSslOnBothCurves) {
  const struct {
    const char* digest;
    decltype(&createEccKeyPair) generate;
    decltype(&eccSign) sign;
    decltype(&eccVerify) verify;
    size_t publicKeySize;
    int mismatch;
  } schemes[] = {
      {"-sha256", createEccKeyPair, eccSign, eccVerify, 158, kErrEccSignature},
      {"-sm3", secp256k1Generate, secp256k1Sign, secp256k1Verify, 88, kErrSecp256k1Verify},
  };
  const lvrx::test::TempDir dir;
  for (const auto& scheme : schemes) {
    SCOPED_TRACE(scheme.digest);
    KeyTexts texts;
    ASSERT_EQ(scheme.generate(texts), kOk);
    EXPECT_EQ(base64UrlDecode(texts.publicKey).size(), scheme.publicKeySize);
    const std::string publicFile = dir.write("public", base64UrlDecode(texts.publicKey));
    const std::string privateFile = dir.write("private", base64UrlDecode(texts.privateKey));

    std::string ours;
    ASSERT_EQ(scheme.sign(readEcPrivateKey(texts.privateKey), "data", ours), kOk);
    openssl({"dgst", scheme.digest, "-keyform", "DER", "-verify", publicFile, "-signature",
             dir.write("signature", base64UrlDecode(ours))},
            "data");

    const std::string theirs = encodeBase64Url(
        openssl({"dgst", scheme.digest, "-keyform", "DER", "-sign", privateFile}, "data"));
    const EcKey publicKey = readEcPublicKey(texts.publicKey);
    EXPECT_EQ(scheme.verify(publicKey, "data", theirs), kOk);
    EXPECT_EQ(scheme.verify(publicKey, "Data", theirs), scheme.mismatch);
    EXPECT_EQ(scheme.verify(publicKey, "data", "not DER"), scheme.mismatch);
  }
}

TEST(EcKey, ReadsEitherAlphabetButNoOtherText) {
  const KeyTexts texts = newEcKeyOnCurve(Curve::P521).texts().value();
  const std::string& text = texts.publicKey;
  const EcKey privateKey = readEcPrivateKey(base64ToBase64Url(texts.privateKey));
  for (const std::string& form :
       {text, base64ToBase64Url(text), text.substr(0, 64) + "\n" + text.substr(64)}) {
    EXPECT_TRUE(privateKey.isPrivateKeyOf(readEcPublicKey(form))) << form;
  }
  EXPECT_FALSE(privateKey.isPrivateKeyOf(newEcKeyOnCurve(Curve::P521)));

  const std::string ed25519 = "MCowBQYDK2VwAyEAGb9ECWmEzf6FQbrBZ9w7lshQhqowtrbLDFw4rXAxZuE=";
  for (const std::string& bad : {std::string(), text.substr(0, 200), text + "*junk", ed25519}) {
    EXPECT_EQ(eccVerify(readEcPublicKey(bad), "data", "AAAA"), kErrInvalidKey) << bad;
  }
}

}  // namespace
}  // namespace vkm
