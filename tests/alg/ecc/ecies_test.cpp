#include "alg/ecc/ecies.h"

#include <gtest/gtest.h>

#include "alg/base64.h"
#include "common/encoding.h"
#include "support/judges.h"

namespace vkm {
namespace {

using lvrx::test::serviceCrypto;

constexpr size_t kHeaderSize = 16;
constexpr size_t kMacSize = 64;
enum SizeField { kPoint, kMac, kBody, kPlaintext };

std::string withSize(std::string bytes, SizeField field, uint32_t size) {
  for (int i = 0; i < 4; ++i) bytes[4 * field + i] = static_cast<char>(size >> (24 - 8 * i));
  return bytes;
}

class Ecies : public testing::TestWithParam<Curve> {
 protected:
  std::string seal(std::string_view data) {
    std::string envelope;
    EXPECT_EQ(eciesEncrypt(key, data, envelope, curve), kOk);
    return lvrx::base64UrlDecode(envelope);
  }

  int open(std::string_view bytes) {
    opened.clear();
    const int code = eciesDecrypt(key, encodeBase64Url(bytes), opened, curve);
    EXPECT_EQ(opened.empty(), code != kOk);
    return code;
  }

  const Curve curve = GetParam();
  const uint32_t pointSize = curve == Curve::P521 ? 67 : 33;
  const EcKey key = newEcKeyOnCurve(curve);
  std::string opened;
};

TEST_P(Ecies, AgreesWithTheStandInService) {
  const KeyTexts texts = key.texts().value();
  for (const std::string& data : {std::string(16, 'x'), std::string("ends in a zero byte\0", 20)}) {
    const std::string ours = seal(data);
    EXPECT_EQ(ours.size(), kHeaderSize + pointSize + kMacSize + (data.size() + 15) / 16 * 16);
    EXPECT_EQ(serviceCrypto("open", texts.privateKey, encodeBase64Url(ours)), data);
    EXPECT_EQ(open(lvrx::base64UrlDecode(serviceCrypto("seal", texts.publicKey, data))), kOk);
    EXPECT_EQ(opened, data);
  }
}

TEST_P(Ecies, NoTruncationOrFlippedBitGoesUnnoticed) {
  const std::string bytes = seal("twenty bytes of text");
  for (size_t at = 0; at < bytes.size(); ++at) {
    EXPECT_EQ(open(bytes.substr(0, at)), kErrBadParameter) << at;
    if (at < kHeaderSize) continue;
    // At the point's first byte this is not the sign bit, which the shared secret ignores.
    std::string flipped = bytes;
    flipped[at] ^= static_cast<char>(1 << ((at + 1) % 8));
    EXPECT_EQ(open(flipped), kErrEnvelope) << at;
  }
}

TEST_P(Ecies, RefusesFalseSizes) {
  const std::string bytes = seal("twenty bytes of text");
  const struct {
    SizeField field;
    uint32_t size;
    int code;
  } cases[] = {
      {kPlaintext, 19, kErrEnvelope},     {kPlaintext, 16, kErrBadParameter},
      {kPlaintext, 33, kErrBadParameter}, {kPlaintext, 0, kErrBadParameter},
      {kBody, 16, kErrBadParameter},      {kMac, 1, kErrEnvelope},
      {kMac, 0, kErrBadParameter},        {kMac, 0xFFFFFFFF, kErrBadParameter},
      {kPoint, 0, kErrBadParameter},      {kPoint, 0xFFFFFFC0, kErrBadParameter},
  };
  for (const auto& [field, size, code] : cases) {
    EXPECT_EQ(open(withSize(bytes, field, size)), code) << field << " = " << size;
  }
  EXPECT_EQ(open(withSize(withSize(bytes, kBody, 16), kPlaintext, 16)), kErrEnvelope);
}

TEST_P(Ecies, RefusesPointsAndKeysOffTheCurve) {
  const std::string bytes = seal("text");
  const std::string offCurve = "\x04" + std::string(2 * (pointSize - 1), '\x01');
  EXPECT_FALSE(ecPublicKeyFromOctets(offCurve, key));
  for (const std::string& point : {offCurve, std::string(1, '\0')}) {  // The latter is infinity.
    std::string forged = withSize(bytes, kPoint, static_cast<uint32_t>(point.size()));
    EXPECT_EQ(open(forged.replace(kHeaderSize, pointSize, point)), kErrEnvelope);
  }

  const std::string envelope = encodeBase64Url(bytes);
  const Curve other = curve == Curve::P521 ? Curve::Secp256k1 : Curve::P521;
  EXPECT_EQ(eciesDecrypt(newEcKeyOnCurve(curve), envelope, opened, curve), kErrEnvelope);
  EXPECT_EQ(eciesDecrypt(key, envelope, opened, other), kErrEnvelope);
  EXPECT_EQ(eciesEncrypt(key, "text", opened, other), kErrEnvelope);
  EXPECT_EQ(eciesEncrypt(key, "", opened, curve), kErrEnvelope);
}

INSTANTIATE_TEST_SUITE_P(, Ecies, testing::Values(Curve::P521, Curve::Secp256k1),
                         [](const auto& test) {
                           return test.param == Curve::P521 ? "P521" : "Secp256k1";
                         });

}  // namespace
}  // namespace vkm
