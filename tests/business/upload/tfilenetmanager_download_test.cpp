#include "common/digest.h"
#include "filenetfixture.h"
#include "support/command.h"

namespace lvrx::test {
namespace {

class FileDownload : public FileNet {
 protected:
  std::string start(Text id = "", Text target = "") {
    return net_->downloadFile(url_, handle_, "", target, id, false);
  }

  // Starts a download that stops halfway until "http.release".
  void startHeld(Text id) {
    service_.call("http.fault", R"({"kind": "hold"})");
    outcomes_.awaitProgress(start(id));
  }

  bool arrived(Text id) { return readFile(outcomes_.await(id).result) == content_; }

  // Initialised after the base class, whose content_ it serves.
  const std::string url_ = serve(content_);
};

TEST_F(FileDownload, AFailureLeavesNothingAndARetryFromItsCallbackFetches) {
  service_.call("http.fault", R"({"kind": "answer", "status": 404, "body": "page"})");
  const TError notFound = outcomes_.await(start()).error;
  EXPECT_EQ(notFound.code, 404);
  EXPECT_EQ(notFound.desc, "");

  // The second failure is a connection that breaks off. Its callback starts the same URL again, so
  // the failed job must already have cleared its partial file and its entry by then.
  service_.call("http.fault", R"({"kind": "cut"})");
  const auto retry = [this](Text, Text, const TError& error) {
    EXPECT_EQ(error.code, -2);
    EXPECT_TRUE(downloadFolderIsEmpty());
    start("retry");
  };
  net_->downloadFile(url_, {}, retry, {}, "", "");
  EXPECT_TRUE(arrived("retry"));
  EXPECT_EQ(outcomes_.await("retry").result, downloads_.file(md5Hex(url_)));
  EXPECT_TRUE(arrived(start()));
  // The three are the 404, the cut one and the retry. The last start() found the finished file and
  // sent nothing.
  EXPECT_EQ(requests().size(), 3u);
}

TEST_F(FileDownload, AZipIsUnpackedOnlyWithItsPassword) {
  ASSERT_EQ(runCommand({"zip", "-j", "-P", "pass", files_.file("a.zip"), path_}).status, 0);
  std::string zip = files_.read("a.zip");
  const std::string intact = serve(zip);
  // One flipped bit in the middle damages the archive while its length and password stay right.
  zip[zip.size() / 2] ^= 1;
  const auto unpack = [&](Text url, Text password) {
    return outcomes_.await(
        net_->downloadFile(url, handle_, password, "", "", /*keepExtension=*/true));
  };
  EXPECT_EQ(unpack(intact, "wrong").error.code, kErrFailed);
  EXPECT_EQ(unpack(serve(zip), "pass").error.code, kErrFailed);
  EXPECT_TRUE(downloadFolderIsEmpty());

  // The file is named by the MD5 of its URL, and keepExtension adds the .jpg of the packed entry.
  EXPECT_EQ(unpack(intact, "pass").result, downloads_.file(md5Hex(intact) + ".jpg"));
  EXPECT_TRUE(downloads_.read(md5Hex(intact) + ".jpg") == content_);
  EXPECT_TRUE(readFile(unpack(intact, "pass").result) == content_) << "when that name is taken";
}

TEST_F(FileDownload, OnlyAForcedAndCompleteOneReplacesAFile) {
  const std::string target = files_.write("target", "earlier");
  const auto load = [&](bool force, Text path) {
    return outcomes_.await(net_->downloadFileWithForceLoad(url_, "", path, force, handle_))
        .error.code;
  };
  // The cut waits for the next real request. The unforced load finds the target and sends none, so
  // it is the forced one that meets the fault, fails with -2 and leaves "earlier" in place.
  service_.call("http.fault", R"({"kind": "cut"})");
  EXPECT_EQ(load(false, target), kOk);
  EXPECT_EQ(load(true, target), -2);
  EXPECT_EQ(files_.read("target"), "earlier");
  EXPECT_EQ(load(true, target), kOk);
  EXPECT_TRUE(files_.read("target") == content_);
  EXPECT_EQ(load(true, files_.file("dir.d")), kErrFailed);
  EXPECT_TRUE(fileExists(path_));
}

TEST_F(FileDownload, CancellingOneOfTwoLeavesTheOtherItsProgressAndFile) {
  startHeld("cancelled");
  start("stays");
  EXPECT_TRUE(arrived(start("elsewhere", files_.file("target"))));
  net_->cancelFile("cancelled");
  service_.call("http.release");

  EXPECT_TRUE(arrived("stays"));
  EXPECT_EQ(outcomes_.progress("stays").back(), 100);
  // The transfer was held halfway when it was cancelled, so no progress beyond 50 may reach this
  // id.
  EXPECT_LE(outcomes_.progress("cancelled").back(), 50);
  EXPECT_FALSE(outcomes_.hasEnded("cancelled"));
  // "cancelled" and "stays" share one request, and "elsewhere" needs its own because its target
  // differs.
  EXPECT_EQ(requests().size(), 2u);
}

TEST_F(FileDownload, ACancelledJobStopsAndNeverAnswersTheNextRequest) {
  startHeld("cancelled");
  // The path is read before the cancel, while the held download has its partial file in the
  // folder.
  const auto partial = std::filesystem::directory_iterator(downloads_.path())->path();
  net_->cancelFile("cancelled");
  startHeld("next");
  EXPECT_TRUE(waitUntil([&] { return !fileExists(partial); }));
  service_.call("http.release");
  EXPECT_TRUE(arrived("next"));
  EXPECT_FALSE(outcomes_.hasEnded("cancelled"));
}

}  // namespace
}  // namespace lvrx::test
