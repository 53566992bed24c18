// Elliptic-curve keys and their texts. A key text is the base64 of the DER form in one line:
// SubjectPublicKeyInfo with an uncompressed point, or unencrypted PKCS#8.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

struct evp_pkey_st;

namespace vkm {

enum class Curve { P521, Secp256k1, Sm2 };

struct KeyTexts {
  std::string publicKey;
  std::string privateKey;
};

// A parsed key, or none. Immutable, cheap to copy, and usable by many threads at once. Parsing
// costs more than signing, so keep the key rather than its text.
class EcKey {
 public:
  EcKey() = default;
  explicit EcKey(evp_pkey_st* adopted);

  explicit operator bool() const { return key_ != nullptr; }
  evp_pkey_st* get() const { return key_.get(); }

  bool isOn(Curve curve) const;

  // True if this key's private scalar belongs to the point of `publicKey`.
  bool isPrivateKeyOf(const EcKey& publicKey) const;

  // Both texts of a key pair, in standard base64.
  std::optional<KeyTexts> texts() const;

  // The public point as SEC 1 compresses it; empty on failure.
  std::string compressedPoint() const;

 private:
  std::shared_ptr<evp_pkey_st> key_;
};

// A fresh key pair.
EcKey newEcKeyOnCurve(Curve curve);

// The public key at a SEC 1 `point`; none unless the point lies on the curve of `sibling`.
EcKey ecPublicKeyFromOctets(std::string_view point, const EcKey& sibling);

// Either base64 alphabet, padded or not, with or without line breaks. None for a text that is not
// an elliptic-curve key. Recently read public keys come from a cache.
EcKey readEcPublicKey(std::string_view text);
EcKey readEcPrivateKey(std::string_view text);

}  // namespace vkm
