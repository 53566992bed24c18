/*
 * Makes EC key pairs and signs and verifies with them. The helpers generate, sign and verify do
 * the OpenSSL work and answer with a bool; the public functions choose the curve and the hash,
 * check their input and turn that bool into a result code. Data is hashed first, the digest is
 * signed to DER, and the DER becomes base64url text; verification decodes the text and checks it
 * against a fresh digest.
 */
#include "alg/ecc/ecdsa.h"

#include <openssl/err.h>

#include <utility>

#include "alg/base64.h"
#include "alg/openssl.h"
#include "common/encoding.h"

namespace vkm {
namespace {

// OpenSSL would answer an SM2 key with the SM2 scheme.
bool suitsEcdsa(const EcKey& key) { return key && !key.isOn(Curve::Sm2); }

// A failed generation yields an empty key, whose texts() is nullopt, so one check covers both
// steps and `texts` stays untouched.
bool generate(Curve curve, KeyTexts& texts) {
  auto generated = newEcKeyOnCurve(curve).texts();
  if (generated) texts = std::move(*generated);
  return generated.has_value();
}

// The context gets the finished digest, so EVP_PKEY_sign does not hash again. The length of a DER
// signature varies with its two numbers: the size query gives an upper bound, and sizedOutput
// trims to what was written.
bool sign(const EcKey& key, const EVP_MD* algorithm, std::string_view data,
          std::string& signature) {
  const auto digest = digestOf(algorithm, data);
  const KeyContext context = contextOf(key.get());
  if (!digest || !context || EVP_PKEY_sign_init(context.get()) != 1) return false;
  const auto der = sizedOutput([&](unsigned char* output, size_t* size) {
    return EVP_PKEY_sign(context.get(), output, size, bytesOf(*digest), digest->size());
  });
  if (der) signature = encodeBase64Url(*der);
  return der.has_value();
}

bool verify(const EcKey& key, const EVP_MD* algorithm, std::string_view data,
            std::string_view signature) {
  const auto digest = digestOf(algorithm, data);
  const KeyContext context = contextOf(key.get());
  const std::string der = lvrx::base64UrlDecode(signature);
  // EVP_PKEY_verify answers 0 for a mismatch but can be negative for malformed DER, so the result
  // must be compared with 1 rather than tested for being non-zero.
  const bool valid = digest && context && EVP_PKEY_verify_init(context.get()) == 1 &&
                     EVP_PKEY_verify(context.get(), bytesOf(der), der.size(), bytesOf(*digest),
                                     digest->size()) == 1;
  // Errors left in the thread's queue would later be printed by openSslErrorText as the cause of
  // some unrelated failure.
  if (!valid) ERR_clear_error();
  return valid;
}

}  // namespace

int createEccKeyPair(KeyTexts& texts) {
  if (generate(Curve::P521, texts)) return kOk;
  return printFailure(kErrInvalidKey, "generateECCKey failed.");
}

int eccSign(const EcKey& privateKey, std::string_view data, std::string& signature) {
  if (!suitsEcdsa(privateKey)) return kErrInvalidKey;
  printLine("vkm ecc_signature context size:" + std::to_string(data.size()));
  if (!sign(privateKey, EVP_sha256(), data, signature)) return kErrEccSignature;
  printLine("vkm ecc_signature data size:" + std::to_string(signature.size()));
  return kOk;
}

int eccVerify(const EcKey& publicKey, std::string_view data, std::string_view signature) {
  if (!suitsEcdsa(publicKey)) return kErrInvalidKey;
  printLine("vkm ecc_verifySignature context len:" + std::to_string(data.size()) +
            " sigBuffer len:" + std::to_string(signature.size()));
  return verify(publicKey, EVP_sha256(), data, signature) ? kOk : kErrEccSignature;
}

int secp256k1Generate(KeyTexts& texts) {
  if (generate(Curve::Secp256k1, texts)) return kOk;
  return printFailure(kErrSecp256k1Generate, "secp256k1Generate EC_KEY_generate_key failure");
}

int secp256k1Sign(const EcKey& privateKey, std::string_view data, std::string& signature) {
  // The failures share one code, so the printed line is what tells them apart.
  const auto fail = [](std::string_view why) { return printFailure(kErrSecp256k1Sign, why); };
  if (data.empty()) return fail("secp256k1Sign params contain empty");
  if (!suitsEcdsa(privateKey)) return fail("secp256k1Sign PEM_read_bio_ECPrivateKey failure");
  // An SM3 digest has 256 bits, like the order of secp256k1, so ECDSA uses it whole. Signer and
  // verifier must name the same hash.
  if (!sign(privateKey, EVP_sm3(), data, signature))
    return fail("secp256k1Sign ECDSA_sign failure");
  return kOk;
}

int secp256k1Verify(const EcKey& publicKey, std::string_view data, std::string_view signature) {
  const auto fail = [](std::string_view why) { return printFailure(kErrSecp256k1Verify, why); };
  if (data.empty() || signature.empty()) return fail("secp256k1Verify params contain empty");
  if (!suitsEcdsa(publicKey)) return fail("secp256k1Verify PEM_read_bio_EC_PUBKEY failure");
  if (!verify(publicKey, EVP_sm3(), data, signature)) {
    return fail("secp256k1Verify ECDSA_verify failure");
  }
  return kOk;
}

}  // namespace vkm
