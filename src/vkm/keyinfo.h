// What a store holds, and in which nodes.
#pragma once

#include <string>
#include <string_view>

#include "alg/eckey.h"

namespace vkm {

struct KeyInfo {
  int type = -1;
  KeyTexts texts;
  std::string createdTime;  // Decimal microseconds; may be empty.

  // Parsed from the texts; none where a text is damaged.
  EcKey publicKey;
  EcKey privateKey;

  // True if the keys are a pair on the curve of the type.
  bool isConsistent() const;
};

// Makes a key pair and the plain store buffer that holds it.
int createKeyInfo(int type, std::string_view description, const std::string& storeName,
                  KeyInfo& info, std::string& buffer);

// Reads a plain store buffer. Besides the codes of parseCfs: kErrBadNode for a piece of the private
// key that does not decode, and kErrBadStore for any other damage: a missing node, a type that is
// no number, a node that does not decode or does not match the header's digest, or keys that are
// no pair or did not make the header's signature.
int readKeyInfo(std::string_view buffer, const std::string& storeName, KeyInfo& info);

// Empty if the store has none.
int getStoreDescription(std::string_view buffer, std::string& description);

}  // namespace vkm
