#pragma once

#include <gmock/gmock.h>

#include <filesystem>
#include <optional>

#include "business/upload/tfiledbmanager.h"
#include "business/upload/tfilenetmanager.h"
#include "common/encoding.h"
#include "common/files.h"
#include "common/json.h"
#include "outcomes.h"
#include "support/keystorefolder.h"
#include "support/noise.h"
#include "support/standinservice.h"

namespace lvrx::test {

// A transfer manager for `kAlice`, whose key the stand-in service knows. Only her domain has
// services, and the router must be asked over the network for them.
class FileNet : public ::testing::Test {
 protected:
  using Text = const std::string&;
  static constexpr const char* kAlice = "alice@example.org";

  FileNet() {
    Json::Value key;
    key["address"] = kAlice;
    key["publicKey"] = KeyStoreFolder::publicKeyOf(kAlice);
    service_.call("keys.set", key);
    handle_->onDownloadSuccess = [this](Text id, Text, Text path) {
      outcomes_.end(id, {{}, path});
    };
    restart();
  }

  // Also waits for the jobs that are running.
  void restart() {
    net_.reset();
    db_.emplace().init(files_.path());
    net_.emplace(*db_).setEnvironment({.downloadPath = [this] { return downloads_.path(); },
                                       .serviceUrl =
                                           [this](Text address, Text, bool localOnly) {
                                             return address.ends_with("@example.org") && !localOnly
                                                        ? service_.url("/")
                                                        : "";
                                           }});
  }

  std::string serve(Text content) {
    Json::Value file;
    file["base64"] = base64Encode(content);
    return service_.call("files.put", file).asString();
  }

  Json::Value requests() { return service_.call("http.requests"); }

  bool downloadFolderIsEmpty() const { return std::filesystem::is_empty(downloads_.path()); }

  StandInService service_;
  KeyStoreFolder keyStores_;
  TempDir files_;
  TempDir downloads_;
  const std::string content_ = noise(300'000);
  const std::string path_ = files_.write("dir.d/photo.jpg", content_);
  Outcomes outcomes_;
  const TFileNetManager::Handle handle_ = std::make_shared<TFileCallbackHandle>(
      [this](Text id, Text, Text url, Text extra) {
        outcomes_.end(id, {{}, url, extra});
      },
      [this](Text id, Text, const TError& error) { outcomes_.end(id, {error}); },
      [this](Text id, Text, int percent) { outcomes_.advance(id, percent); });
  std::optional<TFileDBManagerImpl> db_;
  std::optional<TFileNetManager> net_;
};

}  // namespace lvrx::test
