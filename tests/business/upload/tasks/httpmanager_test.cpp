#include "tasksfixture.h"

namespace krel::test {
namespace {

class TaskManager : public HttpTasks {
 protected:
  const std::string url_ = service().call("files.put", R"({"text": "content"})").asString();
};

TEST_F(TaskManager, ARequestEndsInOneCallbackWithTheReply) {
  manager_.execute(url_, HttpMethod::Get, {}, "", record("get"));
  EXPECT_EQ(outcomes_.await("get").result, "content");
  manager_.execute(url_, HttpMethod::Put, {}, "body", record("put"));
  EXPECT_EQ(outcomes_.await("put").error.code, 404);
  EXPECT_EQ(outcomes_.await("put").error.desc, "not found");
  EXPECT_EQ(service().call("http.requests")[1]["method"], "POST");
}

TEST_F(TaskManager, OneDownloadServesEverySavePathThatCanBeWritten) {
  service().call("http.fault", R"({"kind": "hold"})");
  for (const char* id : {"a", "b", "cancelled", "no/folder"})
    manager_.download(url_, files_.file(id), {}, record(id), id);
  service().call("http.requests.wait");
  manager_.cancelDownload(url_, "cancelled");
  service().call("http.release");

  for (const char* id : {"a", "b"})
    EXPECT_EQ(lvrx::readFile(outcomes_.await(id).result), "content");
  EXPECT_EQ(outcomes_.await("no/folder").error.code, lvrx::kErrFailed);
  EXPECT_FALSE(outcomes_.hasEnded("cancelled"));
  EXPECT_EQ(service().call("http.requests").size(), 1u);

  service().call("http.fault", R"({"kind": "answer", "status": 404})");
  manager_.download(url_, files_.file("gone"), {}, record("gone"), "gone");
  EXPECT_EQ(outcomes_.await("gone").error.code, 404);
  EXPECT_FALSE(lvrx::fileExists(files_.file("gone")));
  EXPECT_TRUE(std::filesystem::is_empty("temp_downloads"));
}

TEST_F(TaskManager, StopEndsARunningDownloadAndEverythingLater) {
  HttpManagerImpl manager;
  service().call("http.fault", R"({"kind": "hold"})");
  manager.download(url_, files_.file("a"), {}, record("a"), "a");
  outcomes_.awaitProgress("a");
  manager.stop();
  EXPECT_FALSE(outcomes_.hasEnded("a"));
  EXPECT_TRUE(std::filesystem::is_empty("temp_downloads"));

  manager.upload(files_.file("missing"), record("late"), "late");
  EXPECT_FALSE(outcomes_.hasEnded("late"));
}

}  // namespace
}  // namespace krel::test
