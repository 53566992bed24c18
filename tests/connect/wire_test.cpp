// What leaves the engine, judged by protoc, openssl and the stand-in; and what may arrive.

#include <filesystem>

#include "common/encoding.h"
#include "connect/framereader.h"
#include "linkfixture.h"
#include "support/command.h"
#include "support/sourcepath.h"
#include "tlog/log.h"

namespace lvrx::test {
namespace {

using testing::HasSubstr;
using testing::Not;
using Wire = LinkTest;

// Gives the bytes to protoc on standard input and returns its text form. The exit status is
// dropped, so a failed decode shows up as text that lacks the fields the caller expects.
std::string decodeWithProtoc(const std::string& type, std::string_view bytes) {
  return runCommand({"protoc", "--decode=com.quelby.quarid.gateway." + type,
                     "-I" + sourcePath("src/connect"), "lvrxheader.proto"},
                    bytes)
      .output;
}

// The key and signature arrive as base64url and are written decoded to files, because openssl
// takes both by file name; the text goes in on standard input. Only exit status 0 counts as a
// match, so a malformed key or signature reads as a refusal.
bool opensslAccepts(const std::string& key, const std::string& signature, const std::string& text) {
  const TempDir folder;
  return runCommand({"openssl", "dgst", "-sha256", "-keyform", "DER", "-verify",
                     folder.write("key", base64UrlDecode(key)), "-signature",
                     folder.write("signature", base64UrlDecode(signature))},
                    text)
             .status == 0;
}

TEST_F(Wire, OutsideToolsReadAndVerifyTheFrames) {
  ASSERT_EQ(login().code, 200);
  ASSERT_EQ(send("long").code, 0);
  ASSERT_EQ(sendShort("short").code, 0);
  ASSERT_EQ(link_.logout(gateway_, kAnn, false).code, 0);

  // Login, two sends and logout make the four frames waited for.
  for (const Json::Value& seen : service_.call("gateway.frames.wait", R"({"count": 4})")) {
    const std::string bytes = base64UrlDecode(seen["frame"].asString());
    const Frame frame = splitFrame(bytes).value();
    const bool isShort = seen["packetId"] == "short";
    const std::string target = isShort ? otherGateway_ : gateway_;
    const std::string header = decodeWithProtoc("LVRXHeader", frame.header);
    // There is no closing quote in the expected text, so only the beginning of the id is fixed.
    EXPECT_THAT(header, HasSubstr("deviceId: \"" + (isShort ? "short" : "device-1" + target)));
    EXPECT_THAT(header, HasSubstr("sender: \"" + kAnn));

    // Rebuilds the signed text on its own. Space and command are added as numbers, so 1 and 2
    // contribute "3" and not "12"; the target and send time follow.
    std::string text = std::to_string(seen["space"].asInt() + seen["command"].asInt()) + target +
                       seen["sendTime"].asString();
    // An empty payload adds nothing, not even the hash of an empty string. Otherwise the first 64
    // characters printed are the SHA-256 in hex, and the file name after them is cut off.
    if (!frame.payload.empty()) {
      text += runCommand({"openssl", "sha256", "-r"}, frame.payload).output.substr(0, 64);
    }
    EXPECT_TRUE(opensslAccepts(stores_.publicKeyOf(kAnn), seen["signature"].asString(), text));
    EXPECT_TRUE(seen["verified"].asBool());
  }
  EXPECT_EQ(decodeWithProtoc("LVRXLogin",
                             base64UrlDecode(received(CMD_C_LOGIN)[0]["payload"].asString())),
            "platform: \"linux\"\nosVer: \"os 3\"\nappVer: \"1.2\"\nlang: \"en\"\nquarid: \"" +
                kAnn + "\"\n");
}

// Bob's public key is registered under Ann's address before the login, so a signature made with
// Ann's key cannot match it.
TEST_F(Wire, TheGatewayRefusesAnotherKey) {
  Json::Value key;
  key["address"] = kAnn;
  key["publicKey"] = stores_.publicKeyOf(kBob);
  service_.call("keys.set", key);
  EXPECT_THAT(login(), IsError(403, "login response unavailable"));
}

TEST_F(Wire, SecretsAreInNeitherCaptureNorLog) {
  // Static, so that the folder outlives this test, which points the log at it and does not point
  // it back.
  static const TempDir logFolder;
  tlog::ICLog* log = tlog::setLogPath(logFolder.path());
  for (const auto level : {tlog::LogLevel::Info, tlog::LogLevel::Warning, tlog::LogLevel::Error}) {
    log->setLevelSwitch(level, true, true, false);
  }
  QZLVRXHeader header = request("sealed");
  header.encryptType = kEncryptForReceiver;
  header.receiverPK = stores_.publicKeyOf(kBob);
  ASSERT_EQ(link_.sendMessage(header, "meet at noon", false, true).code, 0);
  ASSERT_EQ(events_.awaitReply("sealed"), kUnhandled);

  const std::string frame = base64UrlDecode(received(kSomeCommand)[0]["frame"].asString());
  EXPECT_THAT(frame, Not(HasSubstr("noon")));
  std::string opened;
  // Getting the text back out of the captured frame shows that "noon" was missing above because it
  // was sealed, not because the payload was lost.
  EXPECT_TRUE(TLinkManager::parsePacket(frame, header, opened));
  EXPECT_EQ(opened, "meet at noon");

  const std::string lines = log->getLastThousandLine(1000);
  log->stop();
  // Proves that the send was logged at all; without this the checks for absent secrets would also
  // pass on an empty log.
  EXPECT_THAT(lines, HasSubstr("[send pack detail] \npackId:sealed"));
  // An empty string is a substring of any text, so a secret that came back empty fails here
  // instead of passing unnoticed.
  for (const std::string& secret :
       {opened, header.senderPK, received(CMD_C_LOGIN)[0]["signature"].asString()}) {
    EXPECT_THAT(lines, Not(HasSubstr(secret)));
  }
}

TEST_F(Wire, AFrameAtTheSizeLimitArrivesWhole) {
  ASSERT_EQ(login().code, 200);
  // Measures everything but the payload by building an empty frame with the same packet id, so
  // that the payload below fills the frame up to kMaxFrameSize.
  const size_t overhead = gatewayFrame({3, 3}, {.packetId = "big"}, "").size();
  const std::string payload(FrameReader::kMaxFrameSize - overhead, 'x');
  // Both frames go in together; the small one can only be read if the reader finds the exact end
  // of the big one.
  inject(gatewayFrame({3, 3}, {.packetId = "big"}, payload) +
         gatewayFrame({3, 3}, {.packetId = "small"}, "after"));
  EXPECT_EQ(events_.awaitReply("small"), "after");
  // Compared inside EXPECT_TRUE so that a mismatch does not print the whole payload twice.
  EXPECT_TRUE(events_.awaitReply("big") == payload);
  EXPECT_EQ(events_.count("disconnected"), 0);
}

TEST_F(Wire, HostileFramesLeaveTheLinkWorking) {
  const std::string stranger = "stranger@example.org";
  const QZLVRXHeader foreign{.encryptType = kEncryptForSender, .packetId = "x", .sender = stranger};
  const std::string refusal = "403 \"" + kAnn + "\"";
  // Lengths are chosen for their signed 32-bit reading: 0xFFFFFFFC is -4 and 0x80000000 is the
  // lowest negative value. breaksStream marks the cases after which the connection has to be
  // dropped and made again.
  const struct {
    const char* why;
    std::string bytes;
    bool breaksStream;
  } cases[] = {
      {"bad protobuf", *joinFrame({3, 3}, "\xFF\xFF\xFF", "{}"), false},
      {"array", gatewayFrame({3, 3}, {.packetId = "up"}, "[403,\"" + kAnn + "\"]"), false},
      {"nesting", gatewayFrame({3, 3}, {.packetId = "up"}, std::string(5000, '[') + refusal),
       false},
      {"signed by a stranger", gatewayFrame(CMD_C_LOGIN, foreign, "x", "signature"), false},
      {"sealed for a stranger", gatewayFrame(CMD_C_LOGIN, foreign, "x"), false},
      {"server error", gatewayFrame(CMD_C_SERVER_ERROR, {}, "\xFF"), false},
      {"length -4", framePrefix(0xFFFFFFFC, 0), true},
      {"length 0", framePrefix(0, 0), true},
      {"header beyond the frame", framePrefix(20, 13), true},
      {"length below zero", framePrefix(0x80000000, 0), true},
      // One stranger's message too large to take must not keep the link down.
      {"one byte too long", framePrefix(20'971'517, 0) + std::string(20'971'517 - 8, 'x'), false},
  };
  ASSERT_EQ(login().code, 200);
  int losses = 0;
  for (const auto& [why, bytes, breaksStream] : cases) {
    SCOPED_TRACE(why);
    inject(bytes);
    // Counts the reconnects expected so far. Four cases break the stream, so the last one waits
    // for 1 + 4 = 5 logins and expects 4 disconnects. Waiting for the login before sending keeps
    // the probe message off the connection that is going down.
    losses += breaksStream;
    ASSERT_TRUE(events_.waitFor("login " + kAnn + " 200", 1 + losses));
    ASSERT_EQ(send(why).code, 0);
    ASSERT_EQ(events_.awaitReply(why), kUnhandled);
    EXPECT_EQ(events_.count("disconnected"), losses);
  }
  // The "array" and "nesting" payloads both look like a refusal of Ann's login, yet each has to
  // arrive as an ordinary reply.
  EXPECT_EQ(events_.repliesTo("up").size(), 2u);
  // Stores are created on demand, so a frame that names an unknown sender must not leave a key
  // store behind for that name.
  EXPECT_FALSE(std::filesystem::exists(stores_.storePath(stranger)));
}

}  // namespace
}  // namespace lvrx::test
