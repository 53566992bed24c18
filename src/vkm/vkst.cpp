/*
 * Opens, creates, checks and deletes one user's store file, and derives the keys for it. The
 * application's password callback supplies a key text, getSafeCode turns it into a key, and
 * vkmOpenCFS takes such a key either to read stored keys into keyInfo_ or to write a new store.
 * vkmCheckLoginKey locks the library mutex itself, while getSafeCode, vkmOpenCFS and removeCFS
 * rely on a caller that holds it.
 */
#include "vkm/vkst.h"

#include <random>
#include <utility>

#include "common/files.h"
#include "vkm/cfsformat.h"
#include "vkm/keyderivation.h"
#include "vkm/library.h"
#include "vkm/safefile.h"
#include "vkm/storecondition.h"

namespace vkm {
namespace {

constexpr int kCreationAttempts = 4;
constexpr int64_t kMaxChallenge = 999'999;

int64_t newChallenge() {
  std::random_device source;
  return std::uniform_int_distribution<int64_t>(0, kMaxChallenge)(source);
}

}  // namespace

vkst::vkst(std::string uid, std::string folder)
    : uid_(std::move(uid)),
      folder_(std::move(folder)),
      storeName_(storeNameOf(uid_)),
      path_(storeFilePath(storeName_, folder_)) {}

int vkst::getSafeCode(std::string& key, _CPwd kind, std::string_view version) const {
  const PasswordCallback& callback = library().passwordCallback;
  if (!callback) {
    vkmlog::log("get safe code,callBack is NULL!!");
    return kErrNoPasswordCallback;
  }
  const int64_t challenge = newChallenge();
  std::string keyText;
  // The callback has to return the very number it was given: for a challenge of 4711, a return of
  // 0 is refused even when keyText was filled in.
  if (callback(uid_, challenge, keyText, kind) != challenge || !isValidKeyText(keyText, kind)) {
    vkmlog::log("get safe code,key is invalid!!");
    return kErrBadKeyText;
  }
  const std::string stream = KCS(keyText, uid_, kind, version);
  if (stream.empty()) {
    vkmlog::log("vkm get skb failed!!!,skbLen:0");
    return kErrBadKeyText;
  }
  key = KDFS(stream);
  return kOk;
}

int vkst::vkmOpenCFS(std::string_view key, const std::optional<NewStore>& toCreate) {
  vkmlog::log("vkmOpenCFS::tid:", storeName_, " ,cfsPath:", path_);
  if (!toCreate) {
    std::string buffer;
    const int code = openStoreFile(path_, key, buffer, kErrStoreLocked);
    return code == kOk ? readKeyInfo(buffer, storeName_, keyInfo_) : code;
  }
  // At most four attempts. Each starts over with createKeyInfo, so the keys in memory and the
  // buffer written come from the same attempt; the fourth failure's code is returned.
  for (int attempt = 1;; ++attempt) {
    const int code = createCfs(key, *toCreate);
    if (code == kOk || attempt == kCreationAttempts) return code;
  }
}

int vkst::createCfs(std::string_view key, const NewStore& store) {
  vkmlog::log("vkm createCfs-------------!!!");
  std::string buffer;
  const int code = createKeyInfo(store.keyType, store.description, storeName_, keyInfo_, buffer);
  if (code != kOk) return code;
  return createSafeFile(buffer, path_, key) ? kOk : kErrWriteFailed;
}

void vkst::removeCFS() const {
  vkmlog::log("vkm removeCFS , path:", path_);
  // A file that is already gone is no failure, and a failed deletion shows up only in the log,
  // since nothing is returned.
  if (!lvrx::fileExists(path_)) {
    vkmlog::log("removeCFS vkm file is not exist,ignore it, uid:", uid_);
  } else if (!lvrx::removeFile(path_)) {
    vkmlog::log("warning!!!!! remove file is failed, uid:", uid_);
  }
}

int vkst::vkmCheckLoginKey(std::string_view loginKey) const {
  const std::lock_guard lock(library().mutex);
  vkmlog::log("vkmCheckLoginKey start");
  if (!isValidKeyText(loginKey, _CPwd::LoginKey)) return fail(kErrWrongLoginKey);
  std::string buffer;
  // Tries the given key on the file and drops the contents, so keyInfo_ stays as it was and the
  // password callback is not asked.
  const int code = openStoreFile(path_, storeKeyOf(loginKey, uid_), buffer, kErrWrongLoginKey);
  return code == kOk ? kOk : fail(code);
}

}  // namespace vkm
