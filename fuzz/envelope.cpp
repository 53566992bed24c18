// The ECIES envelope, and the other things a peer hands to the ciphers: its key and group content.
#include "alg/base64.h"
#include "alg/ecc/ecies.h"
#include "common/encoding.h"
#include "fuzz/support/target.h"
#include "vkm/vkmsdk.h"

namespace lvrx::fuzz {
namespace {

// Made for this target, and fixed so that a corpus stays valid. They protect nothing.
constexpr char kP521Key[] =
    "MIHuAgEAMBAGByqGSM49AgEGBSuBBAAjBIHWMIHTAgEBBEIBNGN3Lak8IyjIm6n1ro9KrmtKwCZqOw9O3GX3rVwb"
    "Xl/LGUNgw0FRUDl1FgBK+yAQDHkBLg/Oz8Xe75Vtjc5K7Q2hgYkDgYYABAHq/62lYA8RJSycjQc46g8WFMalDqM5"
    "UOdof316MNrIfUVoypzP67oAXBXSMBc8ef/6L79Bj2P6NIumnRe7SyeEawFKflIQzMKj7+4MCKsPQxr64n9+H0WF"
    "bEK0KUnQ4HgFS8dQuQMzQ/nKEYONkvS2MqvtFaZujctA2GYaoLmbOWrduQ==";
constexpr char kSecp256k1Key[] =
    "MIGEAgEAMBAGByqGSM49AgEGBSuBBAAKBG0wawIBAQQg2c3xD1NqEY3lolN1+ksUu39XYDaCc3+1qyWy24EUIRSh"
    "RANCAARH2rgR3ZreHNKPU16jalEZSjz8C/c+mU9kvZFy/gQ4wlAKpLcyqyz3oZNJ+8Wvopc/RV+GtD5g5abEhkJk"
    "r+0e";
constexpr char kGroupKey[] = "0123456789abcdef";

constexpr std::string_view kPlaintext = "a text of more than one block";

struct Recipient {
  vkm::Curve curve;
  vkm::EcKey key;
};

const std::vector<Recipient>& recipients() {
  static const std::vector<Recipient> all{
      {vkm::Curve::P521, vkm::readEcPrivateKey(kP521Key)},
      {vkm::Curve::Secp256k1, vkm::readEcPrivateKey(kSecp256k1Key)},
  };
  return all;
}

// The MAC does not cover the plaintext's size, so some of the padding may come along.
bool isPlaintext(const std::string& data) {
  return data.starts_with(kPlaintext) &&
         data.find_first_not_of('\0', kPlaintext.size()) == std::string::npos;
}

}  // namespace

Seeds setUp() {
  Seeds seeds;
  std::string text;
  for (const Recipient& recipient : recipients()) {
    check(vkm::eciesEncrypt(recipient.key, kPlaintext, text, recipient.curve) == vkm::kOk);
    seeds.push_back(base64UrlDecode(text));
    seeds.push_back(base64UrlDecode(recipient.key.texts().value().publicKey));
  }
  check(vkm::vkmAesEncrypt(vkm::kSymmetricAes, kGroupKey, kPlaintext, text, false) == vkm::kOk);
  seeds.push_back(text);
  return seeds;
}

void run(std::string_view input) {
  const std::string text = vkm::encodeBase64Url(input);
  const vkm::EcKey peerKey = vkm::readEcPublicKey(text);
  std::string output;
  for (const Recipient& recipient : recipients()) {
    if (vkm::eciesDecrypt(recipient.key, text, output, recipient.curve) == vkm::kOk) {
      check(isPlaintext(output));
    }
    vkm::eciesEncrypt(peerKey, kPlaintext, output, recipient.curve);
  }
  vkm::vkmAesDecrypt(vkm::kSymmetricAes, kGroupKey, text, output, /*asText=*/true);
}

}  // namespace lvrx::fuzz
