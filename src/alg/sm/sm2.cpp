/*
 * Implements SM2 on OpenSSL's EVP interface. Each operation on an existing key rejects empty
 * input, reads the key text, refuses a key that is not on the SM2 curve, and only then sets up a
 * context and works on the data. Ciphertexts and signatures leave as base64url text and are
 * decoded again on the way in. Signing and verifying share one small class, so both hash with the
 * same identifier; if the two differed, a genuine signature would not verify.
 */
#include <utility>

#include "alg/base64.h"
#include "alg/eckey.h"
#include "alg/openssl.h"
#include "alg/sm/sm.h"
#include "common/encoding.h"

namespace vkm {
namespace {

// A digest context that signs or verifies with the empty distinguishing identifier.
class Sm2Digest {
 public:
  explicit Sm2Digest(const EcKey& key) : key_(key), keyContext_(contextOf(key.get())) {}

  // `init` is EVP_DigestSignInit or EVP_DigestVerifyInit.
  bool start(decltype(EVP_DigestSignInit) init) {
    // The identifier is hashed ahead of the message, so it has to be set before `init` starts the
    // SM3 digest.
    if (!keyContext_ || !context_ || EVP_PKEY_CTX_set1_id(keyContext_.get(), "", 0) <= 0) {
      return false;
    }
    // Takes the place of the key context that `init` would otherwise create, which would lack the
    // identifier. OpenSSL does not take ownership of it here.
    EVP_MD_CTX_set_pkey_ctx(context_.get(), keyContext_.get());
    return init(context_.get(), nullptr, EVP_sm3(), nullptr, key_.get()) == 1;
  }

  EVP_MD_CTX* get() const { return context_.get(); }

 private:
  EcKey key_;
  KeyContext keyContext_;  // Only lent to context_, so it has to outlive it.
  // Declared last and so destroyed first, while the key context it borrows still exists.
  DigestContext context_{EVP_MD_CTX_new()};
};

}  // namespace

int sm2_generateKey(std::string& publicKey, std::string& privateKey) {
  const EcKey key = newEcKeyOnCurve(Curve::Sm2);
  if (!key) return printFailure(kErrSm2Generate, "vkm sm2_generateKey EC_KEY_generate_key failed!");
  // Both texts exist before either output is assigned, so a failure leaves the caller's two
  // strings as they were.
  auto texts = key.texts();
  if (!texts) return printFailure(kErrSm2Generate, "vkm sm2_createKey PKCS8 pri key failed!");
  publicKey = std::move(texts->publicKey);
  privateKey = std::move(texts->privateKey);
  return kOk;
}

int sm2_encrypt(std::string_view publicKey, std::string_view data, std::string& ciphertext) {
  if (publicKey.empty() || data.empty()) {
    return printFailure(kErrBadParameter, "vkm sm2_encrypt param is invalid!!!");
  }
  const EcKey key = readEcPublicKey(publicKey);
  if (!key.isOn(Curve::Sm2)) return kErrInvalidKey;
  const KeyContext context = contextOf(key.get());
  if (!context || EVP_PKEY_encrypt_init(context.get()) != 1) {
    return printFailure(kErrEngine, "vkm sm2_encrypt EVP_PKEY_CTX_new failed!!!");
  }
  // With a null `output` OpenSSL only reports a size bound; otherwise it encrypts and sets the
  // real size. The lambda therefore hands both arguments through unchanged.
  const auto sealed = sizedOutput([&](unsigned char* output, size_t* size) {
    return EVP_PKEY_encrypt(context.get(), output, size, bytesOf(data), data.size());
  });
  if (!sealed) return printFailure(kErrSm2Encrypt, "vkm sm2_encrypt failed!!!");
  ciphertext = encodeBase64Url(*sealed);
  return kOk;
}

int sm2_decrypt(std::string_view privateKey, std::string_view ciphertext, std::string& data) {
  if (privateKey.empty() || ciphertext.empty()) {
    return printFailure(kErrBadParameter, "vkm sm2_decrypt param is invalid!!!");
  }
  const EcKey key = readEcPrivateKey(privateKey);
  if (!key.isOn(Curve::Sm2)) {
    return printFailure(kErrInvalidKey, "vkm sm2_decrypt get EC key failed!!!");
  }
  const KeyContext context = contextOf(key.get());
  if (!context || EVP_PKEY_decrypt_init(context.get()) != 1) {
    return printFailure(kErrEngine, "vkm sm2_decrypt EVP_PKEY_CTX_new failed!!!");
  }
  // Held in a named string because the lambda passes a pointer into it.
  const std::string sealed = lvrx::base64UrlDecode(ciphertext);
  auto opened = sizedOutput([&](unsigned char* output, size_t* size) {
    return EVP_PKEY_decrypt(context.get(), output, size, bytesOf(sealed), sealed.size());
  });
  if (!opened) return printFailure(kErrSm2Decrypt, "vkm sm2_decrypt get plain len failed");
  data = std::move(*opened);
  return kOk;
}

int sm2_sign(std::string_view privateKey, std::string_view data, std::string& signature) {
  if (privateKey.empty() || data.empty()) {
    return printFailure(kErrBadParameter, "vkm sm2_sign param is invalid!!!");
  }
  // With a key on another curve OpenSSL would silently make a plain ECDSA signature.
  const EcKey key = readEcPrivateKey(privateKey);
  if (!key.isOn(Curve::Sm2)) {
    return printFailure(kErrInvalidKey, "vkm sm2_sign get EC key failed!!!");
  }
  Sm2Digest digest(key);
  if (!digest.start(EVP_DigestSignInit)) {
    return printFailure(kErrEngine, "vkm sm2_sign EVP_DigestSignInit failed!!!");
  }
  // A call with a null `output` only asks for the size and leaves the message out of the hash, so
  // a later call that signs still hashes it just once.
  const auto der = sizedOutput([&](unsigned char* output, size_t* size) {
    return EVP_DigestSign(digest.get(), output, size, bytesOf(data), data.size());
  });
  if (!der) return printFailure(kErrEngine, "vkm sm2_sign EVP_DigestSignFinal failed!!!");
  signature = encodeBase64Url(*der);
  return kOk;
}

int sm2_verify(std::string_view publicKey, std::string_view data, std::string_view signature) {
  if (publicKey.empty() || data.empty() || signature.empty()) {
    return printFailure(kErrBadParameter, "vkm sm2_verify param is invalid!!!");
  }
  const EcKey key = readEcPublicKey(publicKey);
  if (!key.isOn(Curve::Sm2)) {
    return printFailure(kErrInvalidKey, "vkm sm2_verify read ec pubkey failed!!!");
  }
  Sm2Digest digest(key);
  if (!digest.start(EVP_DigestVerifyInit)) {
    return printFailure(kErrEngine, "vkm sm2_verify EVP_DigestVerifyInit failed!!!");
  }
  const std::string der = lvrx::base64UrlDecode(signature);
  // OpenSSL returns 0 for a mismatch and may return a negative number for other errors, so only an
  // exact 1 counts as verified; a plain truth test would accept the negatives.
  if (EVP_DigestVerify(digest.get(), bytesOf(der), der.size(), bytesOf(data), data.size()) != 1) {
    return printFailure(kErrEngine, "vkm sm2_verify EVP_DigestVerifyFinal failed!!!");
  }
  return kOk;
}

}  // namespace vkm
