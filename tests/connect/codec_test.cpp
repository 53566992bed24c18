/*
 * Checks the wire format of packets from raw bytes up to signed and encrypted payloads. A frame is
 * a prefix, a header and a payload; the frame reader cuts a stream into frames, the parse
 * functions read one frame, and the security functions seal, sign and verify with keys from a
 * directory. The tests replace that directory with a fake one through a global setter, so the
 * fixture must put it in and take it out again. Buffer, delay and protocol name helpers are
 * covered between these.
 */
#include <filesystem>

#include "common/clock.h"
#include "common/encoding.h"
#include "connect/framereader.h"
#include "connect/keydirectory.h"
#include "connect/lvrxevents.h"
#include "connect/packetsecurity.h"
#include "connect/strategies.h"
#include "connect/tlinkmanager.h"
#include "connect/tlvrxutils.h"
#include "linkfixture.h"

namespace lvrx::test {
namespace {

using testing::ElementsAre;
using testing::Pair;

// Takes out all complete frames before the next chunk goes in, so a chunk may bring a part of a
// frame or several at once.
std::vector<std::string> payloadsOf(std::string_view stream, size_t chunkSize) {
  FrameReader reader;
  std::vector<std::string> payloads;
  for (size_t at = 0; at < stream.size(); at += chunkSize) {
    reader.append(stream.substr(at, chunkSize));
    while (const auto frame = reader.next()) payloads.emplace_back(frame->payload);
    EXPECT_FALSE(reader.impossibleFrameSize());
  }
  return payloads;
}

TEST(FrameReader, GivesTheSameFramesHoweverTheStreamIsSplit) {
  const std::vector<std::string> payloads = {"first", "", std::string(1000, '\0'), "last"};
  std::string stream;
  for (const auto& payload : payloads) stream += gatewayFrame({1, 1}, {.packetId = "p"}, payload);
  // 12 and 13 lie at the 12-byte prefix and just past it, so the cuts fall in unlike places; 1
  // cuts everywhere.
  for (const size_t chunkSize : {1, 7, 12, 13, 500, 5000}) {
    EXPECT_EQ(payloadsOf(stream, chunkSize), payloads) << chunkSize;
  }
}

TEST(FrameCodec, RefusesImpossibleLengths) {
  // The length leaves out its own four bytes but counts the other eight of the prefix, so 8 is the
  // least. In {20, 13} only 12 bytes remain for a header of 13. The last one plus 4 is 2^32, hence
  // the 64-bit sum.
  const std::pair<uint32_t, uint16_t> lengths[] = {{0, 0},   {7, 0},          {8, 1},
                                                   {20, 13}, {0x80000000, 0}, {0xFFFFFFFC, 0}};
  for (const auto& [length, headerLength] : lengths) {
    FrameReader reader;
    reader.append(framePrefix(length, headerLength));
    EXPECT_EQ(reader.impossibleFrameSize(), uint64_t{length} + 4);
    // More bytes must not get the reader going again, since the start of the next frame is
    // unknown.
    reader.append(std::string(64, '\0'));
    EXPECT_FALSE(reader.next()) << length;
    EXPECT_FALSE(reader.passOversizeFrame()) << length;

    QZLVRXHeader header;
    std::string payload;
    EXPECT_FALSE(
        parsePacket(framePrefix(length, headerLength) + std::string(64, '\0'), header, payload));
  }
}

TEST(FrameReader, ReadsPastAFrameTooLargeWithoutHoldingIt) {
  const std::string big = gatewayFrame({3, 3}, {.packetId = "big"}, std::string(21 << 20, 'x'));
  const std::string stream = gatewayFrame({1, 1}, {.packetId = "p"}, "before") + big +
                             gatewayFrame({1, 1}, {.packetId = "p"}, "after");
  for (const size_t chunkSize :
       {size_t{1} << 10, size_t{64} << 10, size_t{3} << 20, stream.size()}) {
    FrameReader reader;
    std::vector<std::string> seen;
    for (size_t at = 0; at < stream.size(); at += chunkSize) {
      reader.append(std::string_view(stream).substr(at, chunkSize));
      // Drains the reader: a whole frame, then the head of one that is too large, until neither is
      // left.
      for (;;) {
        if (const auto frame = reader.next()) {
          seen.emplace_back(frame->payload);
        } else if (const auto head = reader.passOversizeFrame()) {
          // The header of a passed frame can still be read, so the packet can be named though its
          // payload is gone.
          QZLVRXHeader header;
          std::string signature;
          ASSERT_TRUE(parseHeader(*head, header, signature));
          seen.push_back("passed " + header.packetId + " " +
                         std::to_string(head->prefix.frameSize()));
        } else {
          break;
        }
        EXPECT_FALSE(reader.impossibleFrameSize());
      }
      // With chunks of 1 KiB this allows 66 KiB, far less than the 21 MiB frame.
      EXPECT_LE(reader.capacity(), 2 * chunkSize + (64 << 10)) << chunkSize;
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"before", "passed big " + std::to_string(big.size()),
                                              "after"}))
        << chunkSize;
  }
}

TEST(FrameCodec, ParsesExactlyOneFrame) {
  const std::string frame = gatewayFrame({3, 0x3000}, {.packetId = "p"}, "body");
  QZLVRXHeader header;
  std::string payload;
  // Every cut short of the full frame is refused, while surplus bytes after it are ignored.
  for (size_t size = 0; size < frame.size(); ++size) {
    EXPECT_FALSE(parsePacket(frame.substr(0, size), header, payload)) << size;
  }
  ASSERT_TRUE(parsePacket(frame + "more", header, payload));
  EXPECT_EQ(header, (QZLVRXHeader{.commandSpace = 3, .command = 0x3000, .packetId = "p"}));
  EXPECT_EQ(payload, "body");

  // The header ends in C3 28, a lead byte without its continuation, which is not UTF-8.
  EXPECT_FALSE(parsePacket(*joinFrame({1, 1}, "\x3A\x02\xC3\x28", ""), header, payload));
  // The length 8 counts what follows it in the 12 bytes of a bare prefix.
  EXPECT_EQ(hexEncode(genPingData()), "000000080000000100020000");
}

// A frame carried as text has its header read from the leading part alone, which is all that the
// text need hold; one cut in its prefix or its header is refused.
TEST(FrameCodec, ReadsTheHeaderOfAFrameCarriedAsText) {
  const std::string frame = gatewayFrame(
      {3, 0x3000}, {.packetId = "p", .extraData = R"({"suspicious":1})"}, std::string(100000, 'x'));
  QZLVRXHeader whole;
  std::string payload;
  ASSERT_TRUE(parsePacket(frame, whole, payload));
  QZLVRXHeader header;
  ASSERT_TRUE(TLinkManager::parseEncodedPacketHeader(base64UrlEncode(frame), header));
  EXPECT_EQ(header, whole);
  EXPECT_TRUE(TLinkManager::parseEncodedPacketHeader(base64UrlEncode(frame + "more"), header));

  const size_t headerEnd = FramePrefix::kSize + FramePrefix::read(frame)->headerLength;
  for (const size_t size : {size_t{0}, size_t{11}, size_t{12}, headerEnd - 1}) {
    EXPECT_FALSE(
        TLinkManager::parseEncodedPacketHeader(base64UrlEncode(frame.substr(0, size)), header))
        << size;
  }
  for (const size_t size : {headerEnd, headerEnd + 1, frame.size() - 1}) {
    // Emptied so that the result of an earlier round cannot pass for this one.
    header = {};
    ASSERT_TRUE(
        TLinkManager::parseEncodedPacketHeader(base64UrlEncode(frame.substr(0, size)), header))
        << size;
    EXPECT_EQ(header, whole) << size;
  }
  // A length of 8 has no room for a header of one byte, even if more bytes follow.
  const std::string impossible = framePrefix(8, 1) + std::string(64, '\0');
  EXPECT_FALSE(TLinkManager::parseEncodedPacketHeader(base64UrlEncode(impossible), header));
}

TEST(AutoBuffer, GrowsShiftsAndClamps) {
  AutoBuffer buffer;
  buffer.Append(std::string(300, 'x'));
  EXPECT_EQ(buffer.Capacity(), 384u);
  buffer.Clear();

  // Writing at 2 leaves a gap of zeros and a length of 6, so three from the end is position 3.
  // Shift(2) puts two more zeros in front and moves the position to 5, the "b". Shift(-6) then
  // drops the first six bytes and stops the position at 0.
  buffer.WriteAt(2, "abcd");
  buffer.Seek(-3, AutoBuffer::Origin::SeekEnd);
  EXPECT_EQ(buffer.Shift(2), 8u);
  EXPECT_EQ(buffer.Data(), std::string("\0\0\0\0abcd", 8));
  EXPECT_EQ(buffer.PosData(), "bcd");
  buffer.Shift(-6);
  EXPECT_EQ(buffer.PosData(), "cd");

  char bytes[10];
  EXPECT_EQ(buffer.ReadAt(5, bytes), 0u);
  EXPECT_EQ(buffer.Read(bytes), 2u);
  buffer.Seek(5, AutoBuffer::Origin::SeekCur);
  // Seeking beyond the end stops there.
  EXPECT_EQ(buffer.Pos(), 2u);
  buffer.Reserve(200, true);
  EXPECT_EQ(buffer.Remaining(), 200u);

  AutoBuffer other;
  other.Adopt(buffer.Release(), 2);
  EXPECT_EQ(other.Data(), "cd");
  EXPECT_EQ(other.Shift(-9), 0u);
  EXPECT_EQ(buffer.Capacity(), 0u);
}

TEST(Strategies, DelaysGrowInSteps) {
  ReconnectStrategy reconnect;
  std::map<int, int> firstAttemptWith;
  for (int attempt = 1; attempt <= 80; ++attempt) {
    // emplace keeps the first entry, so each delay in milliseconds is paired with the attempt that
    // first used it. The 80 attempts run well past the last step at 51, which shows that 6000 is
    // the ceiling.
    firstAttemptWith.emplace(reconnect.getNextDelay().count(), attempt);
  }
  EXPECT_THAT(firstAttemptWith,
              ElementsAre(Pair(0, 1), Pair(1000, 2), Pair(2000, 11), Pair(3000, 21), Pair(4000, 31),
                          Pair(5000, 41), Pair(6000, 51)));
  PingStrategy ping;
  for (const int seconds : {5, 10, 10, 30, 30, 30, 55, 55}) {
    EXPECT_EQ(ping.getNextDelay(), std::chrono::seconds(seconds));
  }
}

TEST(ProtocolNames, FallBackToNumbers) {
  EXPECT_THAT(getLvrxCmdName(1, 0x3000), Pair("LVRX_CMD_DOMAIN_SINGLE", "CMD_DGROUP_OPERATION"));
  EXPECT_THAT(getLvrxCmdName(14, 10), Pair("LVRX_CMD_DOMAIN_TOPIC", "CMD_TOPIC_ARCHIVE_TOPIC"));
  EXPECT_THAT(getLvrxCmdName(3, 11), Pair("3", "11"));
  EXPECT_EQ(getLvrxEventName(-1), "LVRX_EVENT_UNREAD_CLEAR");
  EXPECT_EQ(getLvrxEventName(39), "39");
  EXPECT_EQ(connectionErrorName(gloox::ConnDnsError), "ConnDnsError");
  // Unlike the names above, an unknown error gives an empty text and not its number.
  EXPECT_EQ(connectionErrorName(static_cast<gloox::ConnectionError>(19)), "");
}

// Answers lookups from its fields, which a test changes as it goes; an unset one means that
// nothing was found.
struct FakeKeyDirectory : IKeyDirectory {
  int getEncryptMethod() const override { return method; }
  std::optional<std::string> findOwnKey(const std::string&) override { return own; }
  std::optional<Contact> findContact(const std::string&, const std::string&) override {
    return contact;
  }
  std::optional<std::string> fetchPublishedKey(const std::string&) override { return published; }

  int method = vkm::kKeyTypeP521;
  std::optional<std::string> own;
  std::optional<Contact> contact;
  std::optional<std::string> published;
};

class PacketSecurity : public testing::Test {
 protected:
  PacketSecurity() { setKeyDirectory(directory_); }
  // The directory is global, so it is taken out again before the next test.
  ~PacketSecurity() override { setKeyDirectory(nullptr); }

  KeyStoreFolder stores_;
  const std::shared_ptr<FakeKeyDirectory> directory_ = std::make_shared<FakeKeyDirectory>();
  QZLVRXHeader header_{.commandSpace = 1, .command = 1, .sender = kAnn, .receiver = kBob};
};

TEST_F(PacketSecurity, EveryFieldSurvivesFraming) {
  // The fields get values that a lost one could not show by default, and 65535 is the most that 16
  // bits hold. genData stamps the send time into this header too, which is why the two can be
  // compared as a whole.
  QZLVRXHeader sent{65535, 65535, 2,     2,       0,    "id", kAnn,
                    kBob,  "spk", "rpk", "topic", "at", "é",  "h:1"};
  const int64_t before = nowSeconds();
  TLvrxPack pack;
  ASSERT_EQ(genData(sent, "body", pack).code, 0);
  EXPECT_THAT(sent.sendTime, testing::AllOf(testing::Ge(before), testing::Le(nowSeconds())));

  QZLVRXHeader read;
  std::string signature;
  ASSERT_TRUE(parseHeader(splitFrame(pack.data).value(), read, signature));
  EXPECT_EQ(read, sent);
  EXPECT_TRUE(packetVerify(read, "body", signature));
  EXPECT_FALSE(packetVerify(read, "bodY", signature));
}

TEST_F(PacketSecurity, BuildsNoFrameThatCannotBeRead) {
  TLvrxPack pack;
  // The header length has 16 bits, at most 65535. With 65500 bytes of extra data only 35 are left
  // for all the other fields, which is too few. The second text is not UTF-8.
  for (const std::string& extraData : {std::string(65'500, 'x'), std::string("\xC3\x28")}) {
    header_.extraData = extraData;
    EXPECT_THAT(genData(header_, "", pack), IsError(3, "failed to encode data"));
  }
  EXPECT_THAT(genLogoutData("h:1", "", pack), IsError(-1, "sign error"));
  // None of the failures has left a partial frame behind.
  EXPECT_EQ(pack.data, "");
}

TEST_F(PacketSecurity, OnlyTheRightStoreOpensAPayload) {
  for (const int method : {vkm::kKeyTypeP521, vkm::kKeyTypeSecp256k1}) {
    directory_->method = method;
    // Gives each key type accounts of its own, so no store is asked for two types.
    header_.sender = std::to_string(method) + kAnn;
    header_.receiver = std::to_string(method) + kBob;
    header_.senderPK = stores_.publicKeyOf(header_.sender, method);
    header_.receiverPK = stores_.publicKeyOf(header_.receiver, method);
    for (const int type : {kEncryptForReceiver, kEncryptForSender}) {
      header_.encryptType = type;
      std::string sealed, opened;
      ASSERT_TRUE(encodePayload(header_, "secret", sealed).isSuccess());
      EXPECT_TRUE(decodePayload(header_, sealed, opened));
      EXPECT_EQ(opened, "secret");

      // Only the names change places, not the keys, so the payload is tried with the other party's
      // store. It must fail and hand back the sealed text.
      QZLVRXHeader swapped = header_;
      std::swap(swapped.sender, swapped.receiver);
      EXPECT_FALSE(decodePayload(swapped, sealed, opened));
      EXPECT_EQ(opened, sealed);
    }
  }
}

TEST_F(PacketSecurity, ReceivedPacketsCreateNoStore) {
  header_.encryptType = kEncryptForReceiver;
  std::string payload;
  EXPECT_TRUE(parsePacket(gatewayFrame({1, 1}, header_, "sealed"), header_, payload));
  // A payload that cannot be opened is passed on as it came, and the packet still counts as
  // parsed.
  EXPECT_EQ(payload, "sealed");
  EXPECT_FALSE(packetVerify(header_, "", "signature"));
  // Reading and verifying name both accounts, but must not make a store for either.
  EXPECT_FALSE(std::filesystem::exists(stores_.storePath(kAnn)));
  EXPECT_FALSE(std::filesystem::exists(stores_.storePath(kBob)));
}

TEST_F(PacketSecurity, GroupOperationsNeverTravelPlain) {
  header_.setCommand(CMD_DGROUP_OPERATION);
  std::string sealed, opened;
  // The header asks for no encryption, yet this command requires it; without a key the call fails
  // rather than send plain text.
  EXPECT_THAT(encodePayload(header_, "secret", sealed),
              IsError(3, "failed to encode data: no public key is known for " + header_.receiver));

  directory_->published = stores_.publicKeyOf(kBob);
  ASSERT_TRUE(encodePayload(header_, "secret", sealed).isSuccess());
  // The type and key used are written into the header, because decoding relies on them.
  EXPECT_EQ(header_.encryptType, kEncryptForReceiver);
  EXPECT_EQ(header_.receiverPK, directory_->published);
  EXPECT_TRUE(decodePayload(header_, sealed, opened));
  EXPECT_EQ(opened, "secret");
}

TEST_F(PacketSecurity, KeysAreLookedUpLocallyFirst) {
  const auto lookUp = [](const std::string& owner) {
    // The dashes show whether a lookup has touched its outputs.
    std::string key = "-", name = "-";
    const bool found = lookupDisplayName(owner, kBob, key, name);
    return std::to_string(found) + " " + key + " " + name;
  };
  // A contact without a key does not count as found, and its name is not given out either.
  directory_->contact = {"Bob", ""};
  EXPECT_EQ(lookUp(kAnn), "0 - -");
  directory_->published = "published";
  EXPECT_EQ(lookUp(kAnn), "1 published -");
  directory_->contact = {"Bob", "stored"};
  // Without an owner the contact is passed over, and the published key is used.
  EXPECT_EQ(lookUp(""), "1 published -");
  directory_->own = "own";
  // With an owner the contact's key comes before the own one, and only the contact supplies a
  // name.
  EXPECT_EQ(lookUp(kAnn), "1 stored Bob");
  EXPECT_EQ(lookUp(""), "1 own -");
}

}  // namespace
}  // namespace lvrx::test
