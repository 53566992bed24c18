#include "http/requestheaders.h"

#include "http/httpconfig.h"

namespace krel {

HeaderLines appHeaders() {
  const HttpConfig& config = HttpConfig::getInstance();
  return {"Accept:application/json",
          "X-Krel-User-ID:" + config.getUserId(),
          "X-Krel-User-Token:" + config.getToken(),
          "Content-Type:application/json; charset=utf-8",
          "Authorization:" + config.getToken(),
          "deviceId:" + config.getDeviceId(),
          "platform:" + HttpConfig::getPlatform(),
          "platformVersion:" + config.getPlatformVersion(),
          "appVersion:" + config.getAppVersion(),
          "krelType:" + std::to_string(config.getKrelType())};
}

HeaderLines serviceHeaders(const std::string& address, const std::string& mark) {
  return {"Accept:application/json",
          "Accept-Language:en-US; q = 1",
          "TMark:" + mark,
          "QuArid:" + address,
          "UNSIGNED_BYTES:" + mark,
          "User-Agent:" + HttpConfig::getInstance().getPlatformVersion(),
          "algorithm:ecc"};
}

FormFields signingPayload(const std::string& operatorAddress, const std::string& userId,
                          const std::string& plaintext) {
  return {
      {"alg", "ECDSA"}, {"operator", operatorAddress}, {"plaintxt", plaintext}, {"userId", userId}};
}

}  // namespace krel
