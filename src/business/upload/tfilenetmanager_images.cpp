#include "business/upload/tfiledbmanager.h"
#include "business/upload/tfilenetmanager.h"
#include "common/settings.h"
#include "common/task/taskqueue.h"
#include "common/text.h"

namespace lvrx {
namespace {

using Text = TFileNetManager::Text;

// Percent-encodes only what could change the URL's path or query, so that the URL of an ordinary
// address reads as the storage and other clients write it.
std::string escaped(Text text) {
  constexpr char kDelete = 0x7F;
  std::string result;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    const bool unsafe = byte <= ' ' || c == kDelete || contains("/\\?#&%", {&c, 1});
    result += unsafe ? formatString("%%%02X", byte) : std::string(1, c);
  }
  return result;
}

std::string imagePath(Text address, Text group) {
  return (group.empty() ? "users/images/" : "groups/" + escaped(group) + "/images/") +
         escaped(address);
}

}  // namespace

std::string TFileNetManager::resolveImageUrl(Text viewer, Text address, Text group, bool computeNow,
                                             bool postIfMissing) {
  std::string base = getImageHost(address, /*localOnly=*/true);
  if (base.empty() && computeNow) base = getImageHost(address, /*localOnly=*/false);
  if (base.empty() && !computeNow && postIfMissing) {
    taskQueue_->addTask([=, this] {
      const std::string url =
          signedImageUrl(viewer, address, group, getImageHost(address, /*localOnly=*/false));
      std::unique_lock lock(settingsMutex_);
      const ImageUrlCallback callback = imageUrlCallback_;
      lock.unlock();
      if (callback && !url.empty()) callback(viewer, address, group, url);
    });
  }
  return signedImageUrl(viewer, address, group, base);
}

std::string TFileNetManager::getImageUrl(Text viewer, Text address, Text group) {
  return resolveImageUrl(viewer, address, group, /*computeNow=*/true, /*postIfMissing=*/true);
}

std::vector<std::string> TFileNetManager::getImageUrls(Text viewer,
                                                       const std::vector<std::string>& addresses,
                                                       Text group) {
  std::vector<std::string> urls;
  for (const auto& address : addresses) {
    urls.push_back(
        resolveImageUrl(viewer, address, group, /*computeNow=*/false, /*postIfMissing=*/false));
  }
  return urls;
}

void TFileNetManager::setImageUrlCallback(ImageUrlCallback callback) {
  const std::lock_guard lock(settingsMutex_);
  imageUrlCallback_ = std::move(callback);
}

std::string TFileNetManager::getImageHost(Text address, bool localOnly) {
  std::string base = db_.getAvatarHost(address);
  if (base.empty()) {
    base = environment().serviceUrl(address, settings::kImagesService.value(), localOnly);
    db_.putAvatarHost(address, base);
  }
  return base;
}

std::string TFileNetManager::signedImageUrl(Text viewer, Text address, Text group, Text base) {
  std::string signature;
  if (!base.starts_with("http") || !operatorSignature(viewer, signature)) return {};
  return withSignature(base + imagePath(address, group), signature, viewer,
                       settings::kImagePlaintext.value());
}

std::string TFileNetManager::userImageUploadUrl(Text signer, Text user, Text group) {
  std::string base = getImageHost(user, /*localOnly=*/false);
  if (base.empty()) base = getImageHost(signer, /*localOnly=*/false);
  return base.empty() ? base : base + imagePath(user, group);
}

std::string TFileNetManager::groupImageUploadUrl(Text address, Text group, bool groupsOwn) {
  const std::string base = getImageHost(address, /*localOnly=*/false);
  if (base.empty()) return base;
  // A group's own image is the user image of the group's address.
  return base + (groupsOwn ? imagePath(group, "") : imagePath(address, group));
}

bool TFileNetManager::operatorSignature(Text viewer, std::string& signature) {
  const std::lock_guard lock(signaturesMutex_);
  std::string& known = signatures_[viewer];
  if (known.empty()) {
    const std::string key = viewer + "_signature";
    known = db_.getUrl(key);
    if (known.empty()) {
      if (!sign(viewer, settings::kImagePlaintext.value(), known)) return false;
      db_.putUrl(key, known);
    }
  }
  signature = known;
  return true;
}

std::string TFileNetManager::withSignature(Text url, Text signature, Text signer, Text plaintext) {
  return url + "?signature=" + signature + "&operator=" + escaped(signer) +
         "&plaintxt=" + escaped(plaintext) + "&alg=ECDSA";
}

}  // namespace lvrx
