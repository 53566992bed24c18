// A backup file is this header in the clear, then the plain store buffer under AES-256-ECB with the
// backup key.
#pragma once

#include <cstddef>
#include <cstdint>

#include "vkm/cfsformat.h"

namespace vkm {

// The texts end in a zero byte.
struct BackupHeader {
  Field<64> uid;
  int32_t rkFlag = 0;
  int32_t reserved1 = 0;
  int64_t time = 0;  // Microseconds since 1970.
  Field<128> tip;
  Field<8> version;  // Selects the key derivation.
  Field<64> description;
  Field<288> reserved2;
  Field<32> magic;  // kStoreMagic.
};
static_assert(sizeof(BackupHeader) == 600 && offsetof(BackupHeader, magic) == 568);

}  // namespace vkm
