/*
 * Encrypts data to the holder of an EC private key and opens the result again. Sealing makes a
 * one-time key pair, derives the cipher and MAC keys from it and the recipient's key, encrypts,
 * computes the MAC over the ciphertext, and serializes the parts. Opening parses the sizes,
 * derives the same keys from the other two halves of the pairs, checks the MAC, and only then
 * decrypts. The Envelope carries the parts between these steps.
 */
#include "alg/ecc/ecies.h"

#include <openssl/crypto.h>
#include <openssl/sha.h>

#include <cstdint>
#include <optional>
#include <utility>

#include "alg/aes.h"
#include "alg/base64.h"
#include "alg/openssl.h"
#include "common/encoding.h"

namespace vkm {
namespace {

constexpr size_t kHeaderSize = 4 * sizeof(uint32_t);

// The padding is plain zeros, which could also end the data, so plaintextSize is what separates
// the two.
struct Envelope {
  std::string point;
  std::string mac;
  std::string body;
  size_t plaintextSize = 0;
};

struct EnvelopeKeys {
  std::string cipherKey;
  std::string macKey;
};

// Rounds up: 17 becomes 32, while 16 stays 16. The 64-bit type keeps the addition from wrapping
// for a 32-bit size taken from a header.
uint64_t wholeBlocks(uint64_t size) {
  return (size + kAesBlockSize - 1) / kAesBlockSize * kAesBlockSize;
}

std::string serialize(const Envelope& envelope) {
  std::string header;
  for (const size_t size :
       {envelope.point.size(), envelope.mac.size(), envelope.body.size(), envelope.plaintextSize}) {
    // The cast keeps the low eight bits of each shift, so 258 is written as 00 00 01 02. runCipher
    // refuses input that does not fit an int, so the sizes fit into four bytes.
    for (const int shift : {24, 16, 8, 0}) header += static_cast<char>(size >> shift);
  }
  return header + envelope.point + envelope.mac + envelope.body;
}

// The body is cut out of `bytes` in place rather than copied: it may be tens of megabytes.
std::optional<Envelope> parse(std::string bytes) {
  if (bytes.size() < kHeaderSize) return std::nullopt;
  std::string_view rest = bytes;
  // Does not check the length: remove_prefix beyond the end is undefined, so the size checks must
  // come before the calls that rely on them.
  const auto take = [&](size_t size) {
    std::string field(rest.substr(0, size));
    rest.remove_prefix(size);
    return field;
  };
  const auto takeSize = [&] {
    uint64_t size = 0;
    // Without the cast to uint8_t, a byte from 0x80 up could be sign-extended and set the higher
    // bits of the size.
    for (const char byte : take(sizeof(uint32_t))) size = size << 8 | static_cast<uint8_t>(byte);
    return size;
  };
  const uint64_t point = takeSize();
  const uint64_t mac = takeSize();
  const uint64_t body = takeSize();
  const uint64_t plaintext = takeSize();
  // A plaintext of 17 bytes demands a body of exactly 32. The sum of three 32-bit numbers cannot
  // wrap in 64 bits, and the comparison with `rest` covers the takes and the resize below.
  if (point == 0 || mac == 0 || plaintext == 0 || body != wholeBlocks(plaintext) ||
      point + mac + body > rest.size()) {
    return std::nullopt;
  }
  // A braced list is evaluated from left to right, so the point is taken before the MAC, as they
  // lie in the text.
  Envelope envelope{take(point), take(mac), {}, plaintext};
  // `rest` looks into `bytes`, so its size must be read before the erase, and it must not be used
  // afterwards.
  const size_t bodyStart = bytes.size() - rest.size();
  bytes.erase(0, bodyStart);
  bytes.resize(body);
  envelope.body = std::move(bytes);
  return envelope;
}

// ECDH gives the same secret for the ephemeral private key with the recipient's public key as for
// the recipient's private key with the ephemeral public key. Hence both directions call this, with
// the roles swapped. The 64 bytes of SHA-512 split into two keys of 32.
std::optional<EnvelopeKeys> envelopeKdf(const EcKey& own, const EcKey& peer) {
  // Reading a key proved that its point is on the curve, and these curves have prime order, so
  // validating the peer again would only cost a second multiplication.
  constexpr int kValidatePeer = 0;
  const KeyContext context = contextOf(own.get());
  if (!context || EVP_PKEY_derive_init(context.get()) != 1 ||
      EVP_PKEY_derive_set_peer_ex(context.get(), peer.get(), kValidatePeer) != 1) {
    return std::nullopt;
  }
  const auto secret = sizedOutput([&](unsigned char* output, size_t* size) {
    return EVP_PKEY_derive(context.get(), output, size);
  });
  const auto keys = secret ? digestOf(EVP_sha512(), *secret) : std::nullopt;
  if (!keys) return std::nullopt;
  return EnvelopeKeys{keys->substr(0, kAes256KeySize), keys->substr(kAes256KeySize)};
}

// Empty on failure.
std::string macOf(const EnvelopeKeys& keys, std::string_view body) {
  std::string mac(SHA512_DIGEST_LENGTH, '\0');
  const bool done =
      EVP_Q_mac(nullptr, "HMAC", nullptr, "SHA512", nullptr, keys.macKey.data(), keys.macKey.size(),
                bytesOf(body), body.size(), writableBytesOf(mac), mac.size(), nullptr);
  return done ? mac : std::string();
}

bool runBodyCipher(Direction direction, const EnvelopeKeys& keys, std::string_view input,
                   std::string& output) {
  // A fixed IV depends on a cipher key that is used for one envelope, which the fresh ephemeral
  // key provides. Reusing that key pair for a recipient would make equal first blocks visible.
  const std::string zeroIv(kAesBlockSize, '\0');
  return runCipher(EVP_aes_256_cbc(), direction, Padding::None, keys.cipherKey, zeroIv, input,
                   output) == CipherStatus::Ok;
}

int fail(std::string_view why) { return printFailure(kErrEnvelope, why); }

int failWithCause(const std::string& why) {
  // The text is built before printFailure runs, which clears the error queue it is read from.
  return fail(why + " {error = " + openSslErrorText() + "}");
}

constexpr char kNoEnvelopeKey[] = "An error occurred while trying to compute the envelope key.";

int envelopeSeal(const EcKey& recipient, std::string_view data, Curve curve, Envelope& envelope) {
  if (data.empty()) return fail("Invalid parameters passed in.");
  if (!recipient.isOn(curve)) return fail("Invalid public key provided.");
  const EcKey ephemeral = newEcKeyOnCurve(curve);
  // Also empty if no key could be generated, so the check below covers both failures.
  envelope.point = ephemeral.compressedPoint();
  if (envelope.point.empty()) {
    return fail("An error occurred while trying to generate the ephemeral key.");
  }
  const auto keys = envelopeKdf(ephemeral, recipient);
  if (!keys) return failWithCause(kNoEnvelopeKey);

  envelope.plaintextSize = data.size();
  std::string padded(data);
  // Padding::None needs whole blocks; resize appends zero bytes.
  padded.resize(wholeBlocks(data.size()));
  if (!runBodyCipher(Direction::Encrypt, *keys, padded, envelope.body)) {
    return failWithCause("Unable to secure the data using the chosen symmetric cipher.");
  }
  envelope.mac = macOf(*keys, envelope.body);
  if (envelope.mac.empty()) return failWithCause("Unable to generate a data authentication code.");
  return kOk;
}

// Decrypts the body in place: it may be tens of megabytes.
int envelopeOpen(const EcKey& own, Envelope& envelope, Curve curve, std::string& data) {
  if (!own.isOn(curve)) return fail("Invalid private key provided.");
  // The curve comes from `own`; a point that is not on it gives no key.
  const EcKey ephemeral = ecPublicKeyFromOctets(envelope.point, own);
  if (!ephemeral) return fail("An error occurred while trying to recreate the ephemeral key.");
  const auto keys = envelopeKdf(own, ephemeral);
  if (!keys) return failWithCause(kNoEnvelopeKey);

  const std::string mac = macOf(*keys, envelope.body);
  // The sizes must agree first, since CRYPTO_memcmp reads mac.size() bytes from both. If macOf
  // fails, its empty result is refused here too, because parse rejects an empty MAC. The
  // comparison takes the same time wherever the bytes differ.
  if (mac.size() != envelope.mac.size() ||
      CRYPTO_memcmp(mac.data(), envelope.mac.data(), mac.size()) != 0) {
    return fail("The authentication code was invalid! The ciphered data has been corrupted!");
  }
  // The MAC does not cover the plaintext size, so only padding may lie beyond it.
  std::string plaintext = std::move(envelope.body);
  const std::string zeroIv(kAesBlockSize, '\0');
  // With 17 bytes of data in a body of 32, bytes 17 to 31 must be zero. If the data fills the
  // body, the search starts at its end and finds nothing.
  if (runCipherInPlace(EVP_aes_256_cbc(), Direction::Decrypt, keys->cipherKey, zeroIv, plaintext) !=
          CipherStatus::Ok ||
      plaintext.find_first_not_of('\0', envelope.plaintextSize) != std::string::npos) {
    return failWithCause("Unable to decrypt the data using the chosen symmetric cipher.");
  }
  plaintext.resize(envelope.plaintextSize);
  data = std::move(plaintext);
  return kOk;
}

}  // namespace

int eciesEncrypt(const EcKey& recipient, std::string_view data, std::string& envelope,
                 Curve curve) {
  if (!recipient) return kErrInvalidKey;
  // Sealing fills a local envelope step by step, so a failure halfway leaves the caller's output
  // alone.
  Envelope sealed;
  const int code = envelopeSeal(recipient, data, curve, sealed);
  if (code == kOk) envelope = encodeBase64Url(serialize(sealed));
  return code;
}

int eciesDecrypt(const EcKey& privateKey, std::string_view envelope, std::string& data,
                 Curve curve) {
  if (!privateKey) return kErrInvalidKey;
  auto sealed = parse(lvrx::base64UrlDecode(envelope));
  return sealed ? envelopeOpen(privateKey, *sealed, curve, data) : kErrBadParameter;
}

}  // namespace vkm
