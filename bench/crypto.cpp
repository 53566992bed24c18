// Signing, verifying, sealing and opening through the library, against bare OpenSSL calls on keys
// that are already parsed.
#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>

#include "alg/eckey.h"
#include "alg/openssl.h"
#include "support/keystorefolder.h"
#include "support/report.h"

namespace {

using namespace vkm;

// The library may take one and a half times the floor's time: 30 us against 20 us gives a ratio of
// 1.5 and still passes.
constexpr double kLimit = 1.5;
constexpr int kRounds = 25;
constexpr int kCallsPerRound = 20;

const std::string kMessage(1024, 'm');

void require(bool done) {
  if (!done) throw std::runtime_error("an operation failed");
}

// The least that OpenSSL must do for each operation.
class Floor {
 public:
  // The key is made once here, so no timed call pays for generating or parsing it.
  Floor(Curve curve, const EVP_MD* digest) : key_(newEcKeyOnCurve(curve)), digest_(digest) {}

  void sign() {
    const DigestContext context(EVP_MD_CTX_new());
    require(EVP_DigestSignInit(context.get(), nullptr, digest_, nullptr, key_.get()) == 1);
    // Kept in the object because verify() checks this very signature, so sign() must have run at
    // least once before it.
    signature_ =
        sizedOutput([&](unsigned char* output, size_t* size) {
          return EVP_DigestSign(context.get(), output, size, bytesOf(kMessage), kMessage.size());
        }).value();
  }

  void verify() const {
    const DigestContext context(EVP_MD_CTX_new());
    require(EVP_DigestVerifyInit(context.get(), nullptr, digest_, nullptr, key_.get()) == 1 &&
            EVP_DigestVerify(context.get(), bytesOf(signature_), signature_.size(),
                             bytesOf(kMessage), kMessage.size()) == 1);
  }

  // Makes a fresh key pair on the curve of key_ for each call, as sealing to a public key needs,
  // and leaves its compressed point in point_ for open(). The cost of generating that pair is part
  // of the floor.
  void seal() {
    EVP_PKEY* generated = nullptr;
    const KeyContext context = contextOf(key_.get());
    require(EVP_PKEY_keygen_init(context.get()) == 1 &&
            EVP_PKEY_generate(context.get(), &generated) == 1);
    const EcKey ephemeral(generated);
    point_ = ephemeral.compressedPoint();
    protect(ephemeral, key_, Direction::Encrypt);
  }

  // Swaps the roles that seal() gave the two keys: the private half is now key_ and the peer is
  // the stored point, which ECDH turns into the same secret. Needs a seal() before it. The input
  // is kMessage again and not the sealed body, which costs the same: without padding, its 1,024
  // bytes are 64 whole AES blocks in either direction.
  void open() const { protect(key_, ecPublicKeyFromOctets(point_, key_), Direction::Decrypt); }

 private:
  // ECDH, SHA-512, AES and HMAC.
  static void protect(const EcKey& own, const EcKey& peer, Direction direction) {
    const KeyContext context = contextOf(own.get());
    require(EVP_PKEY_derive_init(context.get()) == 1 &&
            EVP_PKEY_derive_set_peer_ex(context.get(), peer.get(), 0) == 1);
    const auto secret = sizedOutput([&](unsigned char* output, size_t* size) {
      return EVP_PKEY_derive(context.get(), output, size);
    });
    // The first 32 bytes of the digest are as long as an AES-256 key, and the HMAC below uses them
    // too.
    const std::string key = digestOf(EVP_sha512(), secret.value()).value().substr(0, 32);
    std::string body;
    unsigned char mac[EVP_MAX_MD_SIZE];
    require(runCipher(EVP_aes_256_cbc(), direction, Padding::None, key, std::string(16, '\0'),
                      kMessage, body) == CipherStatus::Ok &&
            EVP_Q_mac(nullptr, "HMAC", nullptr, "SHA512", nullptr, key.data(), key.size(),
                      bytesOf(body), body.size(), mac, sizeof mac, nullptr));
  }

  const EcKey key_;
  const EVP_MD* const digest_;
  std::string signature_;
  std::string point_;
};

// The two take turns, so that both meet the same load; the quietest round of each counts.
void compare(lvrx::bench::Report& report, const std::string& name,
             const std::function<int()>& library, const std::function<void()>& floor) {
  // With a single round the median is that round itself, so each result is the mean time of 20
  // calls.
  const auto round = [](const auto& work) {
    return lvrx::bench::microsecondsPerCall(1, kCallsPerRound, work);
  };
  // A call that fails early would look fast, so any result but kOk ends the run instead of
  // counting.
  const auto checked = [&] { require(library() == kOk); };
  // The first round of each seeds the minimum and the loop adds 24 more, which makes the 25 of
  // kRounds.
  double value = round(checked);
  double least = round(floor);
  for (int i = 1; i < kRounds; ++i) {
    value = std::min(value, round(checked));
    least = std::min(least, round(floor));
  }
  report.add(name.c_str(), "us", value, least, kLimit);
}

// As the gateway connection uses the library: the store by its user id, the peer's key as text.
void measure(lvrx::bench::Report& report, const std::string& name, int type, Floor floor) {
  // The four comparisons depend on their order: signing fills `signature` for verifying, and
  // sealing fills `envelope` for opening. The floor keeps its own signature and point in the same
  // way. The store is looked up inside the timed calls, so that lookup counts against the library.
  const std::string key = lvrx::test::KeyStoreFolder::publicKeyOf(name, type);
  std::string signature, envelope, opened;
  compare(
      report, name + " sign", [&] { return findVKMSDK(name)->vkmSignature(kMessage, signature); },
      [&] { floor.sign(); });
  compare(
      report, name + " verify",
      [&] { return findVKMSDK(name)->vkmVerifySignature(kMessage, signature, key); },
      [&] { floor.verify(); });
  compare(
      report, name + " seal", [&] { return vkmEncryptData(type, key, kMessage, envelope); },
      [&] { floor.seal(); });
  compare(
      report, name + " open",
      [&] { return findVKMSDK(name)->vkmAsyDecrypt(type, envelope, opened); },
      [&] { floor.open(); });
}

}  // namespace

int main() {
  const lvrx::test::KeyStoreFolder folder;
  lvrx::bench::Report report;
  // Curve and digest of the floor go with the key type: SHA-256 for P-521, SM3 for secp256k1.
  measure(report, "P-521", kKeyTypeP521, Floor(Curve::P521, EVP_sha256()));
  measure(report, "secp256k1", kKeyTypeSecp256k1, Floor(Curve::Secp256k1, EVP_sm3()));
  return report.exitCode();
}
