// A large file up to and down from the stand-in service, against curl plus one SHA-256 pass.

#include <sys/resource.h>

#include <fstream>
#include <future>
#include <stdexcept>

#include "business/upload/tfiledbmanager.h"
#include "business/upload/tfilenetmanager.h"
#include "common/digest.h"
#include "common/files.h"
#include "support/command.h"
#include "support/keystorefolder.h"
#include "support/noise.h"
#include "support/report.h"
#include "support/standinservice.h"

namespace lvrx::bench {
namespace {

using Text = const std::string&;

// Well above kMemoryAllowanceMebibytes, so that holding the whole file in memory would show in the
// memory figure.
constexpr int kFileMebibytes = 256;
constexpr int kRounds = 3;
constexpr double kTimeLimit = 1.5;
constexpr double kMemoryAllowanceMebibytes = 32;
constexpr const char* kOwner = "alice@example.org";

void require(bool condition, Text problem) {
  if (!condition) throw std::runtime_error(problem);
}

// The peak of this process so far, which never falls again. Linux gives it in KiB. Child processes
// such as curl are not part of RUSAGE_SELF.
double peakMebibytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024;
}

// One call per round, and the median of the three rounds: one slow round does not count.
template <typename Work>
double milliseconds(Work&& work) {
  return microsecondsPerCall(kRounds, 1, work) / 1000;
}

class Transfers {
 public:
  // Writes one random mebibyte 256 times, which keeps the preparation itself small in memory. The
  // stream closes when the constructor ends, so the file is complete before any transfer. The
  // service has to know the owner's public key before it gets a signed upload.
  Transfers() {
    std::ofstream file(path_, std::ios::binary);
    const std::string mebibyte = test::noise(1 << 20);
    for (int i = 0; i < kFileMebibytes; ++i) file << mebibyte;

    Json::Value key;
    key["address"] = kOwner;
    key["publicKey"] = test::KeyStoreFolder::publicKeyOf(kOwner);
    service_.call("keys.set", key);
    // Both functions capture `this`, so the object must stay where it was built.
    net_.setEnvironment({.downloadPath = [this] { return folder_.path(); },
                         .serviceUrl = [this](Text, Text, bool) { return service_.url("/"); }});
  }

  void upload() {
    // Success stores the address of the file and failure clears it, which the check below relies
    // on. The last address stays in url_ for both kinds of download.
    net_.uploadFileSync(
        path_, kOwner, "id", /*compress=*/false, [this](Text, Text, Text url, Text) { url_ = url; },
        [this](Text, Text, const TError&) { url_.clear(); }, {});
    require(!url_.empty(), "the upload failed");
  }

  void download() {
    // downloadFile() reports through callbacks, so the promise holds this call until one of them
    // has run. The references they capture stay valid for that long.
    std::promise<bool> done;
    net_.downloadFile(
        url_, [&](Text, Text, Text) { done.set_value(true); },
        [&](Text, Text, const TError&) { done.set_value(false); }, {}, "", newTarget());
    require(done.get_future().get(), "the download failed");
  }

  // Makes the service do the same work as for upload().
  void uploadWithCurl() {
    std::string signature;
    // Signs the same text "id" that the UNSIGNED_BYTES header carries.
    vkm::initVKMSDK(kOwner, vkm::kKeyTypeP521)->vkmSignature("id", signature);
    curl({"-H", std::string("QuArid:") + kOwner, "-H", "UNSIGNED_BYTES:id", "-H",
          "SIGNATURE:" + signature, "-F", "length=" + std::to_string(fileSize(path_)), "-F",
          "sha256=" + sha256Base64OfFile(path_), "-F", "file=@" + path_,
          service_.url("/uploadFile")});
  }

  // Needs an upload() before it for url_. The digest is thrown away, as only the time of the pass
  // counts.
  void downloadWithCurl() {
    const std::string target = newTarget();
    curl({"-o", target, url_});
    sha256Base64OfFile(target);
  }

 private:
  static void curl(std::vector<std::string> arguments) {
    // With --fail, curl turns an HTTP error into a nonzero status, which the check below needs.
    // -sS hides the progress but keeps error messages for the exception.
    arguments.insert(arguments.begin(), {"curl", "--fail", "-sS"});
    const auto result = test::runCommand(std::move(arguments));
    require(result.status == 0, result.errors);
  }

  // Removes what the last round left, so that each download starts without a file at its target.
  std::string newTarget() {
    const std::string target = folder_.file("download");
    removeFile(target);
    return target;
  }

  // The order of the members matters: path_ is built from folder_, and net_ from db_, so each must
  // follow what it uses.
  test::StandInService service_;
  test::KeyStoreFolder folder_;
  const std::string path_ = folder_.file("large.bin");
  std::string url_;
  TFileDBManagerImpl db_;  // Stays closed, so that every round really sends the file.
  TFileNetManager net_{db_};
};

}  // namespace
}  // namespace lvrx::bench

int main() {
  using namespace lvrx::bench;
  Transfers transfers;
  Report report;
  // Taken after the constructor, so that writing the test file does not count as growth.
  const double memoryBefore = peakMebibytes();

  // Uploads come first because the downloads need the address that upload() leaves.
  const double uploadFloor = milliseconds([&] { transfers.uploadWithCurl(); });
  report.add("transfer.upload", "ms", milliseconds([&] { transfers.upload(); }), uploadFloor,
             kTimeLimit);
  const double downloadFloor = milliseconds([&] { transfers.downloadWithCurl(); });
  report.add("transfer.download", "ms", milliseconds([&] { transfers.download(); }), downloadFloor,
             kTimeLimit);
  // Here the floor is the allowance and the limit is 1: growth of 16 MiB gives 0.5 and passes, 40
  // MiB gives 1.25 and fails.
  report.add("transfer.memory-growth", "MiB", peakMebibytes() - memoryBefore,
             kMemoryAllowanceMebibytes, 1);
  return report.exitCode();
}
