// The operations on a store's key pair, and sealing for anybody's public key.
#include "alg/base64.h"
#include "alg/ecc/ecies.h"
#include "vkm/keysuite.h"
#include "vkm/library.h"
#include "vkm/vkst.h"

namespace vkm {
namespace {

// In bytes, and only a threshold for the log: 30720 bytes pass silently, 30721 give a warning, and
// the operation goes ahead either way.
constexpr size_t kLargeDataSize = 30720;

void warnIfLarge(std::string_view operation, std::string_view data) {
  if (data.size() <= kLargeDataSize) return;
  vkmlog::log("asyc ", operation, " warning the data is too large,len:", data.size());
}

}  // namespace

int vkst::vkmGetPublicKey(std::string& publicKey, std::string& createdTime) const {
  // An empty text means that no keys have been loaded into this object.
  if (keyInfo_.texts.publicKey.empty()) return kErrNoStore;
  // The key is kept in standard Base64; the caller gets the URL form, with '-' and '_' in place of
  // '+' and '/'.
  publicKey = base64ToBase64Url(keyInfo_.texts.publicKey);
  createdTime = keyInfo_.createdTime;
  return kOk;
}

int vkst::vkmAsyEncrypt(int keyType, std::string_view data, std::string& envelope) const {
  warnIfLarge("encrypt", data);
  if (!keyInfo_.publicKey) return fail(kErrInvalidKey, "public key is invalid!!");
  // The curve follows the caller's keyType and not keyInfo_.type, which vkmGetKeyType reports.
  // Decryption does the same.
  const KeySuite* suite = suiteOf(keyType);
  if (!suite) return fail(kErrUnsupportedType);
  return eciesEncrypt(keyInfo_.publicKey, data, envelope, suite->curve);
}

int vkst::vkmAsyDecrypt(int keyType, std::string_view envelope, std::string& data) const {
  warnIfLarge("decrypt", envelope);
  if (!keyInfo_.privateKey) return fail(kErrInvalidKey, "private key is invalid!!");
  const KeySuite* suite = suiteOf(keyType);
  if (!suite) return fail(kErrUnsupportedType);
  return eciesDecrypt(keyInfo_.privateKey, envelope, data, suite->curve);
}

int vkst::vkmSignature(std::string_view data, std::string& signature) const {
  if (data.empty()) return fail(kErrBadParameter, "the data is NULL!!");
  // Signing takes no type from the caller: the store's own type selects the algorithm.
  const KeySuite* suite = suiteOf(keyInfo_.type);
  if (!suite) return fail(kErrUnsupportedType);
  return suite->sign(keyInfo_.privateKey, data, signature);
}

int vkst::vkmVerifySignature(std::string_view data, std::string_view signature,
                             std::optional<std::string_view> publicKey) const {
  if (data.empty() || signature.empty()) return fail(kErrBadParameter, "the data is NULL!!");
  // An absent key means the store's own, but one that is present and empty is an error, so a
  // caller's blank text never falls back to the store's key.
  if (publicKey && publicKey->empty()) return fail(kErrInvalidKey, "pub key is invalid!!");
  const KeySuite* suite = suiteOf(keyInfo_.type);
  if (!suite) return fail(kErrUnsupportedType);
  // A key passed in is still verified with the suite of this store's type.
  const EcKey key = publicKey ? readEcPublicKey(*publicKey) : keyInfo_.publicKey;
  return suite->verify(key, data, signature);
}

// Works without a store: the recipient's key comes as text, and an unsupported type is returned
// directly and not through fail().
int vkmEncryptData(int keyType, std::string_view publicKey, std::string_view data,
                   std::string& envelope) {
  warnIfLarge("encrypt", data);
  const KeySuite* suite = suiteOf(keyType);
  if (!suite) return kErrUnsupportedType;
  return eciesEncrypt(readEcPublicKey(publicKey), data, envelope, suite->curve);
}

int vkmSealFor(std::string_view publicKey, std::string_view data, std::string& envelope) {
  const EcKey key = readEcPublicKey(publicKey);
  const auto isOnCurve = [&key](const KeySuite& suite) { return key.isOn(suite.curve); };
  const auto suite = std::ranges::find_if(kKeySuites, isOnCurve);
  // The first suite whose curve holds the key decides the type, so the caller need not know it. A
  // key on none of the curves goes on as P-521, and the result is then whatever vkmEncryptData
  // returns.
  const int keyType = suite == std::end(kKeySuites) ? kKeyTypeP521 : suite->type;
  return vkmEncryptData(keyType, publicKey, data, envelope);
}

}  // namespace vkm
