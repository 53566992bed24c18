#include "http/httpoperation.h"

#include <gmock/gmock.h>

#include "common/files.h"
#include "common/json.h"
#include "common/scopeexit.h"
#include "common/settings.h"
#include "common/text.h"
#include "http/requestheaders.h"
#include "http/synchttpmanager.h"
#include "support/standinservice.h"
#include "support/tempdir.h"

namespace krel {
namespace {

using ::testing::ElementsAre;
using ::testing::StartsWith;

class Http : public ::testing::Test {
 protected:
  int execute(const std::string& url, HttpMethod method = HttpMethod::Get,
              const HeaderLines& headers = {}, const std::string& body = "", int timeout = -1) {
    return SyncHttpManagerImpl::getInstance().execute(url, method, headers, body, response_,
                                                      timeout);
  }

  static int download(const std::string& url, const std::string& path) {
    return HttpOperation(url, HeaderLines(), path, 0).download({});
  }

  // Arms a 302 answer for the given number of requests; -1 is used below for a redirect that does
  // not end.
  void redirectTo(const std::string& location, int times = 1) {
    Json::Value fault = lvrx::parseJsonOrNull(R"({"kind": "answer", "status": 302})");
    fault["headers"]["location"] = location;
    fault["times"] = times;
    service_.call("http.fault", fault);
  }

  lvrx::test::StandInService service_;
  lvrx::test::TempDir folder_;
  // Initialised by a call to service_, so it has to be declared after it.
  const std::string fileUrl_ = service_.call("files.put", R"({"text": "content"})").asString();
  std::string response_ = "untouched";
};

TEST_F(Http, ARequestCarriesItsMethodHeadersAndWholeBody) {
  // The explicit length keeps the NUL byte and what follows it; a body handled as a C string would
  // arrive as "a".
  const std::string body("a\0b", 3);
  EXPECT_EQ(execute(fileUrl_, HttpMethod::Get, appHeaders()), kHttpOk);
  EXPECT_EQ(response_, "content");
  EXPECT_EQ(execute(service_.url("/x"), HttpMethod::Put, {}, body), 404);
  EXPECT_EQ(response_, "not found");
  EXPECT_EQ(HttpOperation(service_.url("/x"), "", HeaderLines(), 0).request(response_, "post"),
            404);

  const Json::Value seen = service_.call("http.requests");
  EXPECT_THAT(lvrx::stringsOf(seen[0]["headerLines"]),
              ElementsAre(StartsWith("Host:"), "Accept:application/json",
                          "Content-Type:application/json; charset=utf-8", "platform:windows",
                          "krelType:0"));
  EXPECT_EQ(seen[1]["method"], "PUT");
  EXPECT_EQ(seen[1]["text"], body);
  EXPECT_EQ(seen[2]["method"], "POST");
  // A POST without a body still has to state its length.
  EXPECT_EQ(seen[2]["headers"]["content-length"], "0");
}

TEST_F(Http, FailuresHaveTheirCodesAndLeaveTheResponseAlone) {
  EXPECT_EQ(execute(""), kHttpBadArgument);
  EXPECT_EQ(execute(fileUrl_, HttpMethod::Get, {"QuArid:a\r\nX-Injected:1"}), kHttpBadArgument);
  EXPECT_EQ(execute("http://127.0.0.1:1/"), kHttpCannotConnect);
  EXPECT_EQ(execute("file://" + folder_.write("secret", "s")), kHttpNoAccess);
  EXPECT_EQ(HttpOperation(fileUrl_, HeaderLines(), 0).upload(response_, {}), kHttpBadArgument);
  EXPECT_EQ(HttpOperation(fileUrl_, HeaderLines(), "/missing", 0).upload(response_, {}),
            kHttpFileMissing);
  // None of the six calls above may reach the service, including the one whose header carries a
  // line break.
  EXPECT_EQ(service_.call("http.requests").size(), 0u);

  service_.call("http.fault", R"({"kind": "cut"})");
  EXPECT_EQ(execute(fileUrl_), kHttpTransferFailed);
  service_.call("http.fault", R"({"kind": "drop"})");
  EXPECT_EQ(execute(fileUrl_, HttpMethod::Get, {}, "", 1), kHttpTimedOut);
  EXPECT_EQ(response_, "untouched");
}

TEST_F(Http, TlsNeedsATrustedCertificateForTheHost) {
  const Json::Value tls = service_.call("https.start");
  const std::string url =
      lvrx::replaceAll(fileUrl_, service_.endpoint("http"), tls["url"].asString());
  // The service's certificate is not yet trusted here, so both the direct request and the redirect
  // to it are refused.
  EXPECT_EQ(execute(url), kHttpNoAccess);
  redirectTo(url);
  EXPECT_EQ(download(fileUrl_, folder_.file("f")), kHttpNoAccess);

  setenv(lvrx::settings::kExtraCaFile.variable, tls["caFile"].asCString(), 1);
  // Runs even if a check fails, so the extra certificate does not leak into later tests in the
  // process.
  const lvrx::ScopeExit forget([] { unsetenv(lvrx::settings::kExtraCaFile.variable); });
  EXPECT_EQ(execute(url), kHttpOk);
  // Same server and trusted certificate, but addressed by a name the certificate does not cover.
  EXPECT_EQ(execute(lvrx::replaceAll(url, "127.0.0.1", "localhost")), kHttpNoAccess);
}

TEST_F(Http, ADownloadFollowsOnlyWebRedirectsAndNoticesAFullDisk) {
  const std::string path = folder_.file("f");
  // The fault answers one request only: /moved gets the redirect, and the request that follows it
  // gets the content.
  redirectTo(fileUrl_);
  EXPECT_EQ(download(service_.url("/moved"), path), kHttpOk);
  EXPECT_EQ(folder_.read("f"), "content");
  // /dev/full opens normally and fails on writing, whereas the missing folder below fails on
  // opening.
  EXPECT_EQ(download(fileUrl_, "/dev/full"), kHttpTransferFailed);
  EXPECT_EQ(download(fileUrl_, folder_.file("no/folder")), kHttpBadArgument);

  redirectTo("ftp://127.0.0.1:1/");
  EXPECT_EQ(download(fileUrl_, path), kHttpNoAccess);
  redirectTo(fileUrl_, /*times=*/-1);
  EXPECT_EQ(download(fileUrl_, path), kHttpTransferFailed);
}

TEST_F(Http, ACancelDeletesTheDownloadAndEndsLaterTransfers) {
  service_.call("http.fault", R"({"kind": "hold"})");
  HttpOperation operation(fileUrl_, HeaderLines(), folder_.file("f"), 0);
  // The service holds its answer, so the transfer is still running when the progress callback
  // cancels it.
  EXPECT_EQ(operation.download([&](double, double) { operation.cancel(); }), kHttpCancelled);
  EXPECT_FALSE(lvrx::fileExists(folder_.file("f")));

  // The file is put back so that the upload fails because of the earlier cancel and not for want
  // of a file.
  folder_.write("f", "x");
  EXPECT_EQ(operation.upload(response_, {}), kHttpCancelled);
  EXPECT_EQ(service_.call("http.requests").size(), 1u);
}

}  // namespace
}  // namespace krel
