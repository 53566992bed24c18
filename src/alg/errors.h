// Result codes of the security library. JavaScript sees these numbers.
#pragma once

namespace vkm {

inline constexpr int kOk = 0;

inline constexpr int kErrStoreLocked = 10000001;  // No store key, or it does not open the file.
inline constexpr int kErrNoStore = 10000002;      // Bad user id, store not open, file unreadable.
inline constexpr int kErrFolderOrUid = 10000003;
inline constexpr int kErrBadStore = 10000004;  // Damaged structure, or a bad backup path.
inline constexpr int kErrBackupKey = 10000005;
inline constexpr int kErrUnsupportedType = 10000007;
inline constexpr int kErrFolderInUse = 10000008;
inline constexpr int kErrNoPasswordCallback = 10000009;
inline constexpr int kErrBadKeyText = 10000010;
inline constexpr int kErrBadIv = 10000011;
inline constexpr int kErrBackupSource = 10000012;  // The store to back up does not decrypt.
inline constexpr int kErrWriteFailed = 10000013;
inline constexpr int kErrWrongLoginKey = 10000015;
inline constexpr int kErrRestoreKey = 10000017;
inline constexpr int kErrTipTooLong = 10000019;
inline constexpr int kErrNoDescription = 10000020;
inline constexpr int kErrBadNode = 10000021;  // A piece of the private key does not decode.

// Whether `code` tells that the store file is damaged, which the login key is not to blame for.
inline constexpr bool isDamagedStoreCode(int code) {
  return code == kErrBadStore || code == kErrBadNode;
}

inline constexpr int kErrInvalidKey = 10001001;
inline constexpr int kErrEnvelope = 10001002;
inline constexpr int kErrEngine = 10001003;
inline constexpr int kErrEccSignature = 10001004;
inline constexpr int kErrBadParameter = 10001005;

inline constexpr int kErrNodeNotCreated = 20001003;

inline constexpr int kErrAesKey = 30001001;
inline constexpr int kErrAesInit = 30001002;
inline constexpr int kErrAesEncrypt = 30001003;
inline constexpr int kErrAesDecrypt = 30001004;

inline constexpr int kErrSm2Generate = 40000001;
inline constexpr int kErrSm2Encrypt = 40000002;
inline constexpr int kErrSm2Decrypt = 40000003;

inline constexpr int kErrDigestLength = 50000001;

inline constexpr int kErrSecp256k1Generate = 80000001;
inline constexpr int kErrSecp256k1Sign = 80000004;
inline constexpr int kErrSecp256k1Verify = 80000005;

}  // namespace vkm
