#include <utility>

#include "alg/aes.h"
#include "alg/openssl.h"

namespace vkm {
namespace {

// `expectedTag` is null when encrypting.
CipherContext startCcm(const CcmParameters& parameters, Direction direction, char* expectedTag) {
  if (parameters.key.size() != kAes256KeySize || parameters.nonce.size() != kCcmNonceSize) {
    return nullptr;
  }
  CipherContext context(EVP_CIPHER_CTX_new());
  const int encrypt = static_cast<int>(direction);
  const bool started =
      context &&
      EVP_CipherInit_ex(context.get(), EVP_aes_256_ccm(), nullptr, nullptr, nullptr, encrypt) &&
      EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_AEAD_SET_IVLEN, kCcmNonceSize, nullptr) > 0 &&
      EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_AEAD_SET_TAG, kCcmTagSize, expectedTag) > 0 &&
      EVP_CipherInit_ex(context.get(), nullptr, nullptr, bytesOf(parameters.key),
                        bytesOf(parameters.nonce), encrypt);
  return started ? std::move(context) : nullptr;
}

bool update(const CipherContext& context, unsigned char* output, const unsigned char* input,
            size_t size) {
  int written = 0;
  return std::in_range<int>(size) &&
         EVP_CipherUpdate(context.get(), output, &written, input, static_cast<int>(size)) == 1;
}

// CCM wants the length of the data first, then the additional data.
bool announce(const CipherContext& context, size_t dataSize, std::string_view additionalData) {
  return update(context, nullptr, nullptr, dataSize) &&
         (additionalData.empty() ||
          update(context, nullptr, bytesOf(additionalData), additionalData.size()));
}

// In place, so that the pointers are never null: given null ones, OpenSSL skips the tag check of
// empty data and reports success.
bool transform(const CipherContext& context, std::string& buffer) {
  return update(context, writableBytesOf(buffer), bytesOf(buffer), buffer.size());
}

}  // namespace

int aesCcmEncrypt(const CcmParameters& parameters, std::string_view data, std::string& ciphertext,
                  std::string& tag) {
  const CipherContext context = startCcm(parameters, Direction::Encrypt, nullptr);
  if (!context) return printFailure(kErrEngine, "vkm EVP_EncryptInit_ex failed");
  std::string buffer(data);
  if (!announce(context, data.size(), parameters.additionalData) || !transform(context, buffer)) {
    return printFailure(kErrEngine, "vkm EVP_EncryptUpdate failed");
  }
  std::string newTag(kCcmTagSize, '\0');
  if (EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_AEAD_GET_TAG, kCcmTagSize, newTag.data()) <= 0) {
    return printFailure(kErrEngine, "vkm EVP_CIPHER_CTX_ctrl failed");
  }
  ciphertext = std::move(buffer);
  tag = std::move(newTag);
  return kOk;
}

int aesCcmDecrypt(const CcmParameters& parameters, std::string_view ciphertext,
                  std::string_view tag, std::string& data) {
  if (tag.size() != kCcmTagSize) return printFailure(kErrEngine, "vkm EVP_CIPHER_CTX_ctrl failed");
  std::string expectedTag(tag);
  const CipherContext context = startCcm(parameters, Direction::Decrypt, expectedTag.data());
  if (!context) return printFailure(kErrEngine, "vkm EVP_DecryptInit_ex failed");
  if (!announce(context, ciphertext.size(), parameters.additionalData)) {
    return printFailure(kErrEngine, "vkm EVP_DecryptUpdate failed");
  }
  std::string buffer(ciphertext);
  if (!transform(context, buffer)) return printFailure(kErrEngine, "vkm aes ccm Verify failed");
  data = std::move(buffer);
  return kOk;
}

}  // namespace vkm
