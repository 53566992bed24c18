#include <thread>

#include "common/digest.h"
#include "filenetfixture.h"
#include "support/command.h"
#include "tlog/log.h"

namespace lvrx::test {
namespace {

using ::testing::_;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

class FileUpload : public FileNet {
 protected:
  Outcome upload(Text path, Text owner = kAlice, bool compress = false, Text id = "") {
    return outcomes_.await(net_->uploadFile(path, owner, compress, handle_, id));
  }

  void uploadAndBlock(Text id) {
    net_->uploadFileSync(path_, kAlice, id, false, handle_->onUploadSuccess, handle_->onFailure,
                         {});
  }
};

TEST_F(FileUpload, IsSignedAndDescribedAndNeverSentTwice) {
  const Outcome first = upload(path_, kAlice, false, "id-1");
  ASSERT_EQ(first.error.code, kOk) << first.error;
  EXPECT_EQ(first.extra, "");
  EXPECT_EQ(outcomes_.progress("id-1").back(), 100);

  const Json::Value seen = requests()[0];
  // The id goes out in two headers, TMark and UNSIGNED_BYTES. The two wildcards at the end leave
  // the last header lines open.
  EXPECT_THAT(
      stringsOf(seen["headerLines"]),
      ElementsAre(StartsWith("Host:"), "Accept:application/json", "Accept-Language:en-US; q = 1",
                  "TMark:id-1", "QuArid:alice@example.org", "UNSIGNED_BYTES:id-1", "algorithm:ecc",
                  StartsWith("SIGNATURE:"), "restrict-access:true", _, _));
  std::vector<std::string> form;
  // Walks the names in the order in which they were sent, because reading the JSON object itself
  // would lose that order.
  for (Text name : stringsOf(seen["formOrder"]))
    form.push_back(name + "=" + readString(seen["form"], name));
  EXPECT_THAT(form, ElementsAre("clientIp=", "expireTime=0", "fileName=photo", "length=300000",
                                "location=", "pub=1", "sha256=" + sha256Base64(content_),
                                "suffix=.jpg", "trace_reserve_mark="));

  // After the restart, a copy under another path gives the same URL, so the upload is recognised
  // by its content and not by its name. The download of that URL is also met locally, which leaves
  // the count at one.
  restart();
  EXPECT_EQ(upload(files_.write("copy", content_)).result, first.result);
  const Outcome cached =
      outcomes_.await(net_->downloadFile(first.result, handle_, "", "", "", false));
  EXPECT_TRUE(readFile(cached.result) == content_);
  EXPECT_EQ(requests().size(), 1u);
}

TEST_F(FileUpload, ACompressedOneOpensWithItsIdAndIsSentEveryTime) {
  const Outcome sent = upload(path_, kAlice, true, "password");
  // The id of a compressed upload serves as the zip password, and extra hands it to the caller. An
  // uncompressed one leaves extra empty.
  EXPECT_EQ(sent.extra, "password");
  Json::Value stored;
  stored["url"] = sent.result;
  const std::string zip =
      files_.write("got.zip", base64UrlDecode(service_.call("files.get", stored).asString()));
  EXPECT_TRUE(runCommand({"unzip", "-p", "-P", "password", zip, "photo.jpg"}).output == content_);
  // The uploaded name is the upper-case MD5 of the source path, then the base name with .zip in
  // place of .jpg.
  EXPECT_EQ(requests()[0]["file"]["name"], md5HexUpper(path_) + "photo.zip");
  EXPECT_NE(upload(path_, kAlice, true).result, sent.result);
}

TEST_F(FileUpload, BadInputSendsNothing) {
  const auto failure = [](const Outcome& outcome) {
    return std::to_string(outcome.error.code) + " " + outcome.error.desc;
  };
  EXPECT_EQ(failure(upload("")), "-1 input parameter err");
  EXPECT_EQ(failure(upload(path_, "")), "-1 input parameter err");
  EXPECT_EQ(failure(upload("/missing")), "-1 file not exist");
  EXPECT_EQ(failure(upload(path_, "alice@unknown.org")), "-1 get address failure");
  // The id becomes a header value, so a line break in it would start a header of its own.
  EXPECT_EQ(failure(upload(path_, kAlice, false, "id\r\nX-Injected:1")), "-1 ");
  // A folder exists, so it passes the check for a missing file and fails only when it is packed.
  EXPECT_EQ(failure(upload(files_.path(), kAlice, true)), "-1 zip file failure");
  EXPECT_EQ(requests().size(), 0u);
  EXPECT_TRUE(downloadFolderIsEmpty());
}

TEST_F(FileUpload, ABadReplyFailsRemembersNothingAndLogsNoPassword) {
  tlog::ICLog* log = tlog::setLogPath(files_.path());
  EXPECT_EQ(upload(path_, "keyless@example.org", true, "the-password").error.code, 401);
  EXPECT_THAT(log->getLastThousandLine(100),
              ::testing::AllOf(HasSubstr("retCode:401"), Not(HasSubstr("the-password"))));

  // In turn these are no JSON at all, JSON that is not an object, an empty URL and a URL of the
  // wrong type.
  for (const char* reply : {"no JSON", "[]", R"({"pubUrl": ""})", R"({"pubUrl": 1})"}) {
    Json::Value fault;
    fault["kind"] = "answer";
    fault["body"] = reply;
    service_.call("http.fault", fault);
    EXPECT_EQ(upload(path_).error.code, kErrJson) << reply;
  }
  EXPECT_TRUE(downloadFolderIsEmpty());
  // Had a failed upload been remembered, this one would not get a proper URL.
  EXPECT_THAT(upload(path_).result, StartsWith(service_.url("/files/")));
}

TEST_F(FileUpload, OnlyEqualRequestsShareATransfer) {
  service_.call("http.fault", R"({"kind": "hold"})");
  net_->uploadFile(path_, kAlice, false, handle_, "first");
  // Waits until the first request has reached the service, so that the next two find a transfer
  // under way.
  service_.call("http.requests.wait");
  net_->uploadFile(path_, kAlice, false, handle_, "joins");
  net_->uploadFile(path_, kAlice, false, handle_, "joins");
  // Compressing makes it a different request. It completes while the first is still held, so it
  // cannot have joined that one.
  const Outcome zipped = upload(path_, kAlice, true);
  service_.call("http.release");
  EXPECT_EQ(outcomes_.await("joins").result, outcomes_.await("first").result);
  EXPECT_NE(zipped.result, outcomes_.await("first").result);
  // One request serves "first" and both uploads named "joins", and the zipped one is the second.
  EXPECT_EQ(requests().size(), 2u);
}

TEST_F(FileUpload, ABlockingOneReturnsAfterItsOutcomeOrItsCancel) {
  service_.call("http.fault", R"({"kind": "drop"})");
  std::jthread blocked([&] { uploadAndBlock("cancelled"); });
  // The cancel must come after the request is out, or it could run before there is anything to
  // cancel.
  service_.call("http.requests.wait");
  net_->cancelFile("cancelled");
  blocked.join();
  // A cancelled blocking upload does report an outcome, -8.
  EXPECT_EQ(outcomes_.await("cancelled").error.code, -8);

  std::string id;
  net_->uploadFileSync(path_, kAlice, false, handle_->onUploadSuccess, {}, {},
                       [&](Text made, Text) { id = made; });
  // hasEnded does not wait, so this holds only if the success callback ran before the call
  // returned.
  ASSERT_TRUE(outcomes_.hasEnded(id));
  EXPECT_NE(outcomes_.await(id).result, "");
}

}  // namespace
}  // namespace lvrx::test
