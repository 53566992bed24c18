#include <algorithm>

#include "adapterbiz/json/resultjson.h"
#include "adapterbiz/login/cbackupvkmcommandbiz.h"
#include "alg/sm/sm.h"
#include "business/upload/tzipcommon.h"
#include "common/digest.h"
#include "common/encoding.h"
#include "common/ids.h"
#include "common/text.h"
#include "platform/codepage.h"
#include "vkm/vkmsdk.h"

namespace lvrx {
namespace {

// Most commands are an operation: it gives a code, and may leave a text in `out`.

int sm2Sign(const Request& request, std::string& out) {
  return vkm::sm2_sign(request.getStringParam("key"), request.getStringParam("data"), out);
}

int sm2Verify(const Request& request, std::string&) {
  return vkm::sm2_verify(request.getStringParam("key"), request.getStringParam("data"),
                         request.getStringParam("sig"));
}

int sm2Encrypt(const Request& request, std::string& out) {
  return vkm::sm2_encrypt(request.getStringParam("key"), request.getStringParam("data"), out);
}

int sm2Decrypt(const Request& request, std::string& out) {
  return vkm::sm2_decrypt(request.getStringParam("key"), request.getStringParam("cipher"), out);
}

int sm3(const Request& request, std::string& out) {
  return vkm::sm3(request.getStringParam("data"), out);
}

int runSm4(decltype(vkm::sm4_encrypt) cipher, const char* input, const Request& request,
           std::string& out) {
  const int mode = request.getIntParam("mode", -1);
  if (mode < 0) return kErrFailed;
  return cipher(request.getStringParam(input), request.getStringParam("key"),
                request.getStringParam("iv"), static_cast<vkm::Sm4Mode>(mode), out);
}

int sm4Encrypt(const Request& request, std::string& out) {
  return runSm4(vkm::sm4_encrypt, "data", request, out);
}

int sm4Decrypt(const Request& request, std::string& out) {
  return runSm4(vkm::sm4_decrypt, "cipher", request, out);
}

int runAes(decltype(vkm::vkmAesEncrypt) cipher, const Request& request, std::string& out) {
  return cipher(vkm::kSymmetricAes, base64UrlDecode(request.getStringParam("key")),
                request.getStringParam("data"), out, /*asText=*/true);
}

int aesEncrypt(const Request& request, std::string& out) {
  return runAes(vkm::vkmAesEncrypt, request, out);
}

int aesDecrypt(const Request& request, std::string& out) {
  return runAes(vkm::vkmAesDecrypt, request, out);
}

int eccEncryptWithKey(const Request& request, std::string& out) {
  return vkm::vkmSealFor(request.getStringParam("pubkey"), request.getStringParam("data"), out);
}

int zipFile(const Request& request, std::string&) {
  const std::string path = utf8ToLocal(request.getStringParam("path"));
  const std::string name = substringAfter(path, contains(path, "\\") ? "\\" : "/", true);
  const bool done = !name.empty() && zipDirectory(path, utf8ToLocal(request.getStringParam("dest")),
                                                  {name}, request.getStringParam("key"));
  return done ? kOk : kErrZipFailed;
}

int unzipFile(const Request& request, std::string& out) {
  const bool done =
      unZlibFile(utf8ToLocal(request.getStringParam("path")),
                 utf8ToLocal(request.getStringParam("dest")), request.getStringParam("key"), out);
  return done ? kOk : kErrZipFailed;
}

int digestFile(const Request& request, std::string& out) {
  out = sha256Base64OfFile(request.getStringParam("path"));
  return out.empty() ? kErrFailed : kOk;
}

// The operations on the key store of "quarid".

int eccEncrypt(const vkm::IVKMSDK& store, const Request& request, std::string& out) {
  return store.vkmAsyEncrypt(store.vkmGetKeyType(), request.getStringParam("data"), out);
}

int eccDecrypt(const vkm::IVKMSDK& store, const Request& request, std::string& out) {
  return store.vkmAsyDecrypt(store.vkmGetKeyType(), request.getStringParam("data"), out);
}

int eccPublicKey(const vkm::IVKMSDK& store, const Request&, std::string& out) {
  std::string createdTime;
  return store.vkmGetPublicKey(out, createdTime);
}

int eccSign(const vkm::IVKMSDK& store, const Request& request, std::string& out) {
  return store.vkmSignature(request.getStringParam("data"), out);
}

int eccVerify(const vkm::IVKMSDK& store, const Request& request, std::string&) {
  return store.vkmVerifySignature(request.getStringParam("data"), request.getStringParam("sign"));
}

// The command of an operation, which runs only when none of the `required` texts is empty.
auto answering(int (*operation)(const Request&, std::string&),
               std::vector<const char*> required = {}) {
  return [operation, required = std::move(required)](const Request& request) -> Answer {
    const auto isEmpty = [&](const char* name) { return request.getStringParam(name).empty(); };
    std::string out;
    const int code = std::ranges::any_of(required, isEmpty) ? kErrFailed : operation(request, out);
    return cryptoResultToJson(code, out);
  };
}

auto answering(int (*operation)(const vkm::IVKMSDK&, const Request&, std::string&)) {
  return [operation](const Request& request) -> Answer {
    const auto store = vkm::initVKMSDK(accountAddress(request.quarid()), vkm::kKeyTypeP521);
    if (!store) return cryptoResultToJson(vkm::vkmGetLastError(), "initVKMSDK failed");
    std::string out;
    const int code = operation(*store, request, out);
    return cryptoResultToJson(code, out);
  };
}

Answer sm2GenerateKey(const Request&) {
  std::string publicKey;
  std::string privateKey;
  const int code = vkm::sm2_generateKey(publicKey, privateKey);
  return cryptoResultToJson(code, publicKey, privateKey);
}

}  // namespace

CommandTable CBackupVkmCommandBiz::cryptoCommands() {
  return {
      {Command::sm2_generateKey, sm2GenerateKey},
      {Command::sm2_signData, answering(sm2Sign, {"key", "data"})},
      {Command::sm2_verifyData, answering(sm2Verify, {"key", "sig", "data"})},
      {Command::sm2_encryptData, answering(sm2Encrypt, {"key", "data"})},
      {Command::sm2_decryptData, answering(sm2Decrypt, {"key", "cipher"})},
      {Command::sm3, answering(sm3)},
      {Command::sm4_encryptData, answering(sm4Encrypt, {"key", "data"})},
      {Command::sm4_decryptData, answering(sm4Decrypt, {"key", "cipher"})},
      {Command::eccEncryptDataWithPK, answering(eccEncryptWithKey)},
      {Command::eccEncryptData, answering(eccEncrypt)},
      {Command::eccDecryptData, answering(eccDecrypt)},
      {Command::aesEncryptData, answering(aesEncrypt)},
      {Command::aesDecryptData, answering(aesDecrypt)},
      {Command::aesEncryptFile, answering(zipFile)},
      {Command::aesDecryptFile, answering(unzipFile)},
      {Command::getEccPubKey, answering(eccPublicKey)},
      {Command::eccSign, answering(eccSign)},
      {Command::eccVerifySign, answering(eccVerify)},
      {Command::sha256Withfile, answering(digestFile)},
  };
}

}  // namespace lvrx
