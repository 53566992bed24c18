#include "business/upload/tasks/httpupload.h"

#include <signal.h>
#include <unistd.h>

#include <future>

#include "common/ids.h"
#include "common/text.h"
#include "support/command.h"
#include "tasksfixture.h"

namespace krel::test {
namespace {

using ::testing::ElementsAre;

constexpr const char* kChunkPath = "/storage/sTokenContinueUpload";
constexpr const char* kChunkFilter = R"({"path": "/storage/sTokenContinueUpload"})";

class ChunkedUpload : public HttpTasks {
 protected:
  Outcome upload(Text path) {
    const std::string id = lvrx::createGuid();
    manager_.upload(path, record(id), id);
    return outcomes_.await(id);
  }

  // "offset+size" of each chunk since the last call.
  static std::vector<std::string> takeChunks() {
    std::vector<std::string> chunks;
    for (const auto& request : service().call("http.requests", kChunkFilter)) {
      chunks.push_back(request["form"]["offset"].asString() + "+" +
                       request["file"]["size"].asString());
    }
    service().call("http.requests.clear");
    return chunks;
  }

  static std::string stored(Text url) {
    Json::Value file;
    file["url"] = url;
    return lvrx::base64UrlDecode(service().call("files.get", file).asString());
  }

  const std::string content_ = lvrx::test::noise(250'000);
  const std::string path_ = files_.write("it's.bin", content_);
};

TEST_F(ChunkedUpload, SendsEachContentOnceForAllItsCallers) {
  service().call("http.fault", R"({"kind": "hold", "match": {"path": "/storage/*"}})");
  for (const char* id : {"a", "b"}) manager_.upload(path_, record(id), id);
  service().call("http.requests.wait", kChunkFilter);
  service().call("http.release");
  const std::string url = outcomes_.await("a").result;
  EXPECT_TRUE(stored(url) == content_);
  EXPECT_EQ(outcomes_.await("b").result, url);
  EXPECT_GE(std::ranges::max(outcomes_.progress("b")), 204'800);
  EXPECT_EQ(service().call("http.requests", kChunkFilter)[2]["headers"]["restrict-access"], "true");
  EXPECT_THAT(takeChunks(), ElementsAre("0+102400", "102400+102400", "204800+45200"));

  EXPECT_EQ(upload(path_).result, url);
  EXPECT_THAT(takeChunks(), ElementsAre());

  // A changed file starts over, and can itself be resumed.
  const std::string changed = lvrx::test::noise(150'000, 2);
  lvrx::writeFile(path_, changed);
  service().call("http.fault", R"({"kind": "answer", "status": 503, "skip": 1})");
  EXPECT_EQ(upload(path_).error.code, 503);
  EXPECT_TRUE(stored(upload(path_).result) == changed);
  EXPECT_THAT(takeChunks(), ElementsAre("0+102400", "102400+47600", "102400+47600"));
}

TEST_F(ChunkedUpload, HostileRepliesEndInAFailure) {
  const auto at = [](Text offset) { return R"({"uuid": "u", "offset": )" + offset + "}"; };
  const std::vector<std::string> kDialogues[] = {
      {"no JSON"},
      {"{}"},
      {at("-1")},
      {at("250001")},
      {at("18446744073709551615")},
      {at("\"1\"")},
      {at("0"), at("0"), at("0")},
      {at("9"), at("0"), at("9"), at("0"), at("9"), at("0")},
      {at("250000")},
  };
  for (const auto& replies : kDialogues) {
    for (Text reply : replies) answer(kChunkPath, reply);
    EXPECT_EQ(upload(path_).error.code, lvrx::kErrJson) << replies.back();
    EXPECT_EQ(takeChunks().size(), replies.size()) << replies.back();
  }
  // The last one left everything confirmed; the server then asks for what it really lacks.
  EXPECT_TRUE(stored(upload(path_).result) == content_);
  EXPECT_THAT(takeChunks(), ElementsAre("249856+144", "0+102400", "102400+102400", "204800+45200"));
}

TEST_F(ChunkedUpload, AnEmptyOrMissingFileFailsEveryTime) {
  for (Text path : {files_.write("empty", ""), files_.file("empty"), files_.file("missing")}) {
    EXPECT_EQ(upload(path).error.desc, "fail to mmap file data");
  }
}

TEST_F(ChunkedUpload, ACancelledOneIsSilentAndResumes) {
  service().call("http.fault", R"({"kind": "drop", "match": {"form": {"offset": "102400"}}})");
  manager_.upload(path_, record("cancelled"), "cancelled");
  service().call("http.requests.wait", R"({"form": {"offset": "102400"}})");
  manager_.cancelUpload(path_, "cancelled");
  EXPECT_TRUE(stored(upload(path_).result) == content_);
  EXPECT_THAT(takeChunks(),
              ElementsAre("0+102400", "102400+102400", "102400+102400", "204800+45200"));
  EXPECT_FALSE(outcomes_.hasEnded("cancelled"));
}

TEST_F(ChunkedUpload, TheSmallKindSendsOneRequest) {
  std::make_shared<HttpUploadImplSmall>(path_)->start(record("small"));
  const Json::Value reply = lvrx::parseJsonOrNull(outcomes_.await("small").result);
  EXPECT_TRUE(stored(reply["pubUrl"].asString()) == content_);
}

// Runs a second time, in a child process, as the upload that is killed.
class KilledUpload : public HttpTasks {
 protected:
  static constexpr const char* kChildVariable = "LVRX_TEST_UPLOAD_TO";

  void SetUp() override {
    const char* url = getenv(kChildVariable);
    if (!url) return HttpTasks::SetUp();
    useService(url, ".");
    lvrx::writeFile("child.pid", std::to_string(getpid()));
    manager_.upload("killed.bin", {}, "child");
    outcomes_.await("the kill");
  }
};

TEST_F(KilledUpload, ResumesInAnotherProcess) {
  const std::string content = lvrx::test::noise(250'000);
  workingDirectory().write("killed.bin", content);
  service().call("http.fault", R"({"kind": "drop", "match": {"form": {"offset": "204800"}}})");
  auto child = std::async(std::launch::async, [&] {
    return lvrx::test::runCommand(
        {"env", kChildVariable + ("=" + service().endpoint("http")), "TMPDIR=" + files_.path(),
         std::filesystem::read_symlink("/proc/self/exe"), "--gtest_filter=KilledUpload.*"});
  });
  service().call("http.requests.wait", R"({"form": {"offset": "204800"}})");
  const pid_t pid = lvrx::toInt(workingDirectory().read("child.pid"));
  ASSERT_GT(pid, 0);
  kill(pid, SIGKILL);
  child.wait();

  service().call("http.requests.clear");
  manager_.upload("killed.bin", record("resumed"), "resumed");
  manager_.download(outcomes_.await("resumed").result, files_.file("got"), {}, record("got"),
                    "got");
  EXPECT_TRUE(lvrx::readFile(outcomes_.await("got").result) == content);
  EXPECT_EQ(service().call("http.requests", kChunkFilter).size(), 1u);
}

TEST(ResultUrl, OfAFileThatIsNotPublicIsHttpsOnTheUploadHost) {
  for (const char* domain : {"https://host", "http://host", "host"}) {
    EXPECT_EQ(buildResultUrl(".jpg", {.stoid = "id", .domain = domain}, false),
              "https://host/f/id.jpg");
  }
}

}  // namespace
}  // namespace krel::test
