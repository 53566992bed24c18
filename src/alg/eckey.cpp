/*
 * Creates, reads, writes and compares elliptic-curve keys. A key text is stripped and decoded to
 * DER, parsed by OpenSSL and kept only if it is an EC or SM2 key; public keys pass through a cache
 * on the way. Keys can also be generated, or built from a bare point and a key on the same curve.
 * Failures give an empty EcKey or nullopt, so callers must test the result.
 */
#include "alg/eckey.h"

#include <openssl/core_names.h>
#include <openssl/err.h>
#include <openssl/x509.h>

#include <array>

#include "alg/openssl.h"
#include "common/encoding.h"
#include "common/lrucache.h"

namespace vkm {
namespace {

using Pkcs8 = std::unique_ptr<PKCS8_PRIV_KEY_INFO, FreeWith<PKCS8_PRIV_KEY_INFO_free>>;

constexpr size_t kCachedPublicKeys = 512;
// One tag byte and two coordinates of 66 bytes.
constexpr size_t kMaxPointSize = 133;  // P-521, uncompressed.

struct CurveNames {
  const char* keyType;
  const char* group;
};

// OpenSSL gives SM2 a key type of its own, so type and group have to be chosen together.
CurveNames namesOf(Curve curve) {
  if (curve == Curve::Sm2) return {"SM2", SN_sm2};
  return {"EC", curve == Curve::P521 ? SN_secp521r1 : SN_secp256k1};
}

// The encoder returns the size for a null buffer, then writes and advances the pointer it was
// given, which is why a separate cursor is passed. A null object, such as a failed PKCS#8
// conversion, gives nullopt.
template <typename Object>
std::optional<std::string> derText(int (*encode)(const Object*, unsigned char**),
                                   const Object* object) {
  const int size = object ? encode(object, nullptr) : 0;
  if (size <= 0) return std::nullopt;
  std::string der(static_cast<size_t>(size), '\0');
  unsigned char* cursor = writableBytesOf(der);
  if (encode(object, &cursor) != size) return std::nullopt;
  return lvrx::base64Encode(der);
}

// Empty unless all of the text is base64: the decoder alone would stop at a stray character.
std::string derOf(std::string_view keyText) {
  std::string digits(keyText);
  std::erase_if(digits, [](char c) { return c == '\r' || c == '\n' || c == ' ' || c == '='; });
  std::string der = lvrx::base64UrlDecode(digits);
  // Each digit carries six bits, so 6 digits must give 36 / 8 = 4 whole bytes. A shorter result
  // means the decoder stopped early.
  return der.size() == digits.size() * 3 / 4 ? der : std::string();
}

// The public and private d2i functions have the same signature, so either can be passed. Keys of
// other kinds, such as RSA, may parse but are dropped.
EcKey readKey(decltype(d2i_PUBKEY) decode, std::string_view text) {
  const std::string der = derOf(text);
  const unsigned char* cursor = bytesOf(der);
  const EcKey key(decode(nullptr, &cursor, static_cast<long>(der.size())));
  ERR_clear_error();
  const bool elliptic = key && (EVP_PKEY_is_a(key.get(), "EC") || EVP_PKEY_is_a(key.get(), "SM2"));
  return elliptic ? key : EcKey();
}

}  // namespace

// Takes ownership. A null pointer is fine: the EcKey then tests as false, and EVP_PKEY_free
// ignores null.
EcKey::EcKey(EVP_PKEY* adopted) : key_(adopted, EVP_PKEY_free) {}

bool EcKey::isOn(Curve curve) const {
  const CurveNames names = namesOf(curve);
  std::array<char, 32> group{};
  return key_ && EVP_PKEY_is_a(get(), names.keyType) &&
         EVP_PKEY_get_group_name(get(), group.data(), group.size(), nullptr) &&
         std::string_view(group.data()) == names.group;
}

bool EcKey::isPrivateKeyOf(const EcKey& publicKey) const {
  if (!key_ || !publicKey) return false;
  // The comparison sees only the point that is stored beside the scalar; the check ties the two.
  const KeyContext context = contextOf(get());
  // EVP_PKEY_eq has negative answers for keys it cannot compare, hence the test for 1.
  return context && EVP_PKEY_eq(get(), publicKey.get()) == 1 &&
         EVP_PKEY_pairwise_check(context.get()) == 1;
}

std::optional<KeyTexts> EcKey::texts() const {
  if (!key_) return std::nullopt;
  const Pkcs8 pkcs8(EVP_PKEY2PKCS8(get()));
  const auto publicKey = derText(i2d_PUBKEY, get());
  const auto privateKey = derText(i2d_PKCS8_PRIV_KEY_INFO, pkcs8.get());
  if (!publicKey || !privateKey) return std::nullopt;
  return KeyTexts{*publicKey, *privateKey};
}

std::string EcKey::compressedPoint() const {
  std::string point(kMaxPointSize, '\0');
  size_t size = 0;
  if (!key_ ||
      !EVP_PKEY_get_octet_string_param(get(), OSSL_PKEY_PARAM_ENCODED_PUBLIC_KEY,
                                       writableBytesOf(point), point.size(), &size) ||
      size == 0) {
    return {};
  }
  // From 04 X Y to 02 X for an even Y, or 03 X for an odd one.
  point[0] = static_cast<char>(2 + (point[size - 1] & 1));
  // `size` counts the tag and both coordinates: 133 bytes for P-521 become 1 + 66 = 67, and 65 for
  // secp256k1 become 33.
  point.resize(1 + size / 2);
  return point;
}

EcKey newEcKeyOnCurve(Curve curve) {
  const CurveNames names = namesOf(curve);
  const KeyContext context(EVP_PKEY_CTX_new_from_name(nullptr, names.keyType, nullptr));
  EVP_PKEY* key = nullptr;
  if (!context || EVP_PKEY_keygen_init(context.get()) != 1 ||
      EVP_PKEY_CTX_set_group_name(context.get(), names.group) != 1 ||
      EVP_PKEY_generate(context.get(), &key) != 1) {
    // `key` is still null here, so the result is an empty EcKey. The queue is not cleared; the
    // callers in ecdsa.cpp and ecies.cpp do that through printFailure.
    printLine("EC_KEY_generate_key failed. {error = " + openSslErrorText() + "}");
  }
  return EcKey(key);
}

EcKey ecPublicKeyFromOctets(std::string_view point, const EcKey& sibling) {
  const EcKey key(EVP_PKEY_new());
  // The new key has no type yet. Copying the parameters gives it the type and curve without which
  // the point could not be decoded, so this must come first.
  const bool valid = key && sibling && EVP_PKEY_copy_parameters(key.get(), sibling.get()) == 1 &&
                     EVP_PKEY_set1_encoded_public_key(key.get(), bytesOf(point), point.size()) == 1;
  return valid ? key : EcKey();
}

EcKey readEcPublicKey(std::string_view text) {
  // Never destroyed: other threads may still verify while the process exits.
  static auto& cache = *new lru11::Cache<std::string, EcKey>(kCachedPublicKeys, 0);
  const std::string name(text);
  EcKey key;
  if (cache.lookup(name, key)) return key;
  key = readKey(d2i_PUBKEY, text);
  // Failed texts are not stored, so they cannot push out good keys. The entry is found by the
  // exact text: the same key with other line breaks gets a second one.
  if (key) cache.insert(name, key);
  return key;
}

// Bypasses the cache, so a private key lives no longer than the copies its callers hold.
EcKey readEcPrivateKey(std::string_view text) { return readKey(d2i_AutoPrivateKey, text); }

}  // namespace vkm
