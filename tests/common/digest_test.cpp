/*
 * Compares the digest, encoding and cipher helpers with the output of md5sum, sha256sum, base64,
 * basenc and openssl, so these tools must be installed. Fixed strings cover the edge cases for
 * which the tools give no answer, such as unreadable files and malformed text.
 */
#include "common/digest.h"

#include <gmock/gmock.h>

#include "common/aesecbcipher.h"
#include "common/encoding.h"
#include "common/text.h"
#include "support/command.h"
#include "support/tempdir.h"

namespace lvrx {
namespace {

using test::runCommand;

std::string everyByteValue(size_t size) {
  std::string bytes(size, '\0');
  // As 7 is odd, i * 7 takes all 256 byte values in each run of 256, and i / 256 shifts each run
  // so that blocks differ from one another.
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7 + i / 256);
  return bytes;
}

TEST(Digest, AgreesWithTheSystemTools) {
  const test::TempDir dir;
  for (const size_t size : {1, 65536, 100001}) {
    const std::string bytes = everyByteValue(size);
    const std::string path = dir.write("file", bytes);
    // The tools print the digest followed by the file name: 32 hex digits for MD5, 64 for SHA-256.
    const std::string md5 = runCommand({"md5sum", path}).output.substr(0, 32);
    EXPECT_EQ(md5HexOfBuffer(bytes.data(), size), md5);
    EXPECT_EQ(md5HexUpper(bytes), toUpper(md5));
    EXPECT_EQ(md5Hex(path, /*isFile=*/true), md5);
    EXPECT_EQ(getSHA256String(bytes), runCommand({"sha256sum", path}).output.substr(0, 64));
    EXPECT_EQ(sha256Base64OfFile(path), sha256Base64(bytes));
  }
}

TEST(Digest, EmptyAndUnreadableInput) {
  const test::TempDir dir;
  // The string helpers give an empty result for empty input, while the buffer and file helpers
  // give the real digest of zero bytes. For a file, an empty result therefore means that it could
  // not be read.
  EXPECT_EQ(md5HexUpper(""), "");
  EXPECT_EQ(getSHA256String(""), "");
  EXPECT_EQ(md5HexOfBuffer(nullptr, 0), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(sha256Base64OfFile(dir.write("a", "")), "47DEQpj8HBSa+-TImW+5JCeuQeRkm5NMpJWZG3hSuFU");
  EXPECT_EQ(sha256Base64OfFile(dir.file("missing")), "");
  EXPECT_EQ(sha256Base64OfFile(dir.path()), "");
}

TEST(Encoding, Base64) {
  // 300, 301 and 302 leave remainders 0, 1 and 2 when divided by 3, which covers each form of
  // padding.
  for (const size_t size : {0, 300, 301, 302}) {
    const std::string bytes = everyByteValue(size);
    EXPECT_EQ(base64Encode(bytes), runCommand({"base64", "-w0"}, bytes).output);
    EXPECT_EQ(base64UrlEncode(bytes), runCommand({"basenc", "--base64url", "-w0"}, bytes).output);
    // The URL decoder must also take the standard alphabet with its padding.
    EXPECT_EQ(base64UrlDecode(base64Encode(bytes)), bytes);
    EXPECT_EQ(base64UrlDecode(base64UrlEncode(bytes)), bytes);
    const std::string text = base64UrlEncode(bytes);
    for (const size_t leading : {size_t{0}, size_t{1}, size / 2, size}) {
      // base64CharsFor gives enough characters for the leading bytes. They may decode to a byte or
      // two more, hence the second substr.
      EXPECT_EQ(base64UrlDecode(text.substr(0, base64CharsFor(leading))).substr(0, leading),
                bytes.substr(0, leading));
    }
  }
  EXPECT_EQ(base64UrlDecode("-_8"), "\xFB\xFF");
  // Decoding ends at the first character outside the alphabet and keeps what came before. The
  // single Y below holds 6 bits, too few for a byte.
  EXPECT_EQ(base64UrlDecode("YWI*YWI"), "ab");
  EXPECT_EQ(base64UrlDecode("Y\xE4"), "");
}

TEST(Encoding, Url) {
  EXPECT_EQ(urlEncode("a b&c-_.~\xE4\xB8"), "a+b%26c-_.~%E4%B8");
  EXPECT_EQ(urlDecode(urlEncode(everyByteValue(256))), everyByteValue(256));
  // Only %e4 is a valid escape; broken or cut-off ones are copied unchanged.
  EXPECT_EQ(urlDecode("%e4%zz%-1%4"), "\xE4%zz%-1%4");
}

TEST(AesEcbCipher, AgreesWithOpenSsl) {
  const AesEcbCipher cipher;
  const std::string key = cipher.makeRandomKey();
  EXPECT_NE(key, cipher.makeRandomKey());
  // 33 bytes are two blocks of 16 and one byte over, so padding is needed and the result has 48
  // bytes. Cutting one off below leaves 47, which is not a whole number of blocks.
  const std::string plain = everyByteValue(33);
  const std::string encrypted =
      runCommand({"openssl", "enc", "-aes-256-ecb", "-K", hexEncode(key)}, plain).output;
  EXPECT_EQ(cipher.encrypt(key, plain), encrypted);
  EXPECT_EQ(cipher.decrypt(key, encrypted), plain);
  EXPECT_FALSE(cipher.decrypt(key, encrypted.substr(1)));
  EXPECT_FALSE(cipher.encrypt("short key", plain));
}

}  // namespace
}  // namespace lvrx
