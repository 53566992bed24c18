#pragma once

#include <algorithm>
#include <iterator>

#include "alg/ecc/ecdsa.h"
#include "vkm/vkmsdk.h"

namespace vkm {

// The algorithms that a key type stands for.
struct KeySuite {
  int type;
  Curve curve;
  decltype(&createEccKeyPair) generate;
  decltype(&eccSign) sign;
  decltype(&eccVerify) verify;
};

inline constexpr KeySuite kKeySuites[] = {
    {kKeyTypeP521, Curve::P521, createEccKeyPair, eccSign, eccVerify},
    {kKeyTypeSecp256k1, Curve::Secp256k1, secp256k1Generate, secp256k1Sign, secp256k1Verify},
};

// Null for an unsupported type.
inline const KeySuite* suiteOf(int keyType) {
  const auto suite = std::ranges::find(kKeySuites, keyType, &KeySuite::type);
  return suite == std::end(kKeySuites) ? nullptr : suite;
}

}  // namespace vkm
