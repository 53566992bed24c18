// usage: store_secrets FOLDER ADDRESS LOGIN_KEY
// Prints the secrets that an address's key store protects, and the key that protects the store,
// so that tests can look for them where they must never appear: a JSON object on the last line of
// standard output, where the security library logs as well. Exits 1 when the store does not open.
#include <cstdio>
#include <string>

#include "common/encoding.h"
#include "vkm/cfsformat.h"
#include "vkm/keyderivation.h"
#include "vkm/keyinfo.h"
#include "vkm/safefile.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fputs("usage: store_secrets FOLDER ADDRESS LOGIN_KEY\n", stderr);
    return 2;
  }
  const std::string folder = argv[1];
  const std::string uid = argv[2];
  const std::string storeKey = vkm::storeKeyOf(argv[3], uid);
  const std::string name = vkm::storeNameOf(uid);
  const auto buffer = vkm::readStoreFile(vkm::storeFilePath(name, folder), storeKey);
  vkm::KeyInfo info;
  if (!buffer || vkm::readKeyInfo(*buffer, name, info) != vkm::kOk) {
    std::fprintf(stderr, "the store of %s does not open\n", uid.c_str());
    return 1;
  }
  std::printf("{\"privateKey\":\"%s\",\"storeKey\":\"%s\"}\n", info.texts.privateKey.c_str(),
              lvrx::base64Encode(storeKey).c_str());
  return 0;
}
