#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "business/upload/tfilecallbackhandle.h"

namespace lvrx {

// An upload's path that names a file only in another code page.
inline constexpr int kErrPathEncoding = 500;

class FileTransfer;
class TaskQueue;
class TFileDBManager;
class TransferRegistry;

// What the transfers need from the client. Called from any thread, whenever the value is needed.
struct FileNetEnvironment {
  std::function<std::string()> downloadPath = [] { return std::string(); };
  std::function<int()> encryptMethod = [] { return 0; };
  // The base URL of a service for an address's domain, or "". With `localOnly` it never waits for
  // the network.
  std::function<std::string(const std::string& address, const std::string& serviceKey,
                            bool localOnly)>
      serviceUrl = [](const std::string&, const std::string&, bool) { return std::string(); };
};

// Uploads files and images, downloads files and builds signed image URLs. Thread-safe.
//
// An operation that starts a transfer answers at once with its id: the one given, or a new GUID
// for an empty one. The handle then hears exactly one success or failure, unless the id is
// cancelled. Requests that differ only in id and handle share one transfer while it runs.
class TFileNetManager {
 public:
  using Text = const std::string&;
  using Handle = std::shared_ptr<TFileCallbackHandle>;
  using UploadSuccess = TFileCallbackHandle::UploadSuccess;
  using DownloadSuccess = TFileCallbackHandle::DownloadSuccess;
  using Failure = TFileCallbackHandle::Failure;
  using Progress = TFileCallbackHandle::Progress;
  using IdReady = std::function<void(Text id, Text path)>;
  using ImageUrlCallback = std::function<void(Text viewer, Text address, Text group, Text url)>;

  // The process's manager, over the process's file-summary database.
  static TFileNetManager& getInstance();

  explicit TFileNetManager(TFileDBManager& db);
  ~TFileNetManager();  // Cancels all transfers. No blocking upload may be running.

  // The client calls this when it is initialised. Until then no service is known.
  void setEnvironment(FileNetEnvironment environment);

  // With `compress` the file travels as a zip whose password is the transfer id. Otherwise a
  // content that was uploaded before is not sent again.
  std::string uploadFile(Text path, Text owner, bool compress, Handle handle, Text id = {});
  std::string uploadFile(Text path, Text owner, bool compress, UploadSuccess onSuccess,
                         Failure onFailure, Progress onProgress);

  // Uploads on the caller's thread and returns after the success or failure callback; a cancel is
  // the failure -8. An empty path returns at once and calls nothing.
  void uploadFileSync(Text path, Text owner, Text id, bool compress, UploadSuccess onSuccess,
                      Failure onFailure, Progress onProgress);
  // The same under a new id, which `onIdReady` hears first. An empty owner calls nothing either.
  void uploadFileSync(Text path, Text owner, bool compress, UploadSuccess onSuccess,
                      Failure onFailure, Progress onProgress, const IdReady& onIdReady);

  // The image of `user`, inside `group` unless that is empty, signed by `signer`.
  std::string uploadImg(Text path, Text signer, Text user, Text group, Text id, Handle handle);
  // The group's own image.
  std::string uploadGroupImg(Text path, Text address, Text group, Text id, Handle handle);
  // The image of `address` inside the group.
  std::string uploadGroupFile(Text path, Text address, Text group, Text id, Handle handle);

  // Fetches to `target`, or into the download folder when that is empty; a file that is already
  // there is the result. With a password the download is a zip and is unpacked; without a target,
  // `keepExtension` then gives the file the extension of the packed one.
  std::string downloadFile(Text url, Handle handle, Text password, Text target, Text id,
                           bool keepExtension);
  std::string downloadFile(Text url, DownloadSuccess onSuccess, Failure onFailure,
                           Progress onProgress, Text password, Text target);
  // Fetches without unpacking; with `force` also when the file is already there.
  std::string downloadFileWithForceLoad(Text url, Text id, Text target, bool force, Handle handle);

  // The id hears nothing more. The transfer stops unless another id waits for it.
  void cancelFile(Text id);

  // The signed URL under which `viewer` reads the image of `address` (inside `group` unless that
  // is empty), or "". When the address's image host is not known locally, `computeNow` asks the
  // network and waits; otherwise the answer is "", and `postIfMissing` asks in the background.
  std::string resolveImageUrl(Text viewer, Text address, Text group, bool computeNow,
                              bool postIfMissing);
  // resolveImageUrl with `computeNow`.
  std::string getImageUrl(Text viewer, Text address, Text group);
  // One URL for each address, "" where the host is not known locally. Never waits for the network.
  std::vector<std::string> getImageUrls(Text viewer, const std::vector<std::string>& addresses,
                                        Text group);
  // Hears, on a worker, the URLs that were resolved in the background.
  void setImageUrlCallback(ImageUrlCallback callback);

  // The base URL of the image storage of the address's domain, or "".
  std::string getImageHost(Text address, bool localOnly);
  // "" unless `base` begins with "http" and the viewer's key store opens.
  std::string signedImageUrl(Text viewer, Text address, Text group, Text base);
  // Where images are uploaded; "" when no host is known.
  std::string userImageUploadUrl(Text signer, Text user, Text group);
  std::string groupImageUploadUrl(Text address, Text group, bool groupsOwn);

 private:
  struct ImageUpload {
    std::string url;
    std::string signer;
    std::string user;
    std::string imageKey;  // Under which the database keeps the URL that is reported.
  };
  using Job = std::function<void(FileTransfer& transfer, Text id)>;

  // Joins the transfer of `key` that was started with equal `arguments`, or posts `job` for it.
  std::string start(const char* traceName, Text key, std::vector<std::string> arguments, Text id,
                    Handle handle, Job job);

  void uploadFileJob(FileTransfer& transfer, Text owner, Text id, bool compress);
  TError sendFile(FileTransfer& transfer, Text owner, Text id, Text summary, bool compress,
                  std::string& response);
  void uploadImgJob(FileTransfer& transfer, Text id, Text signer, Text user, Text group);
  void uploadGroupImgJob(FileTransfer& transfer, Text id, Text address, Text group, bool groupsOwn);
  void sendImage(FileTransfer& transfer, Text id, const ImageUpload& image);
  void downloadFileJob(FileTransfer& transfer, Text password, Text target, bool keepExtension);
  void forceDownloadJob(FileTransfer& transfer, Text target, bool force);

  FileNetEnvironment environment() const;
  // A file at this path counts as the downloaded copy of the URL.
  std::string cachePathOfUrl(Text url) const;
  // False when the signer's key store does not open; a failed signing leaves `signature` empty.
  bool sign(Text signer, Text text, std::string& signature) const;
  bool operatorSignature(Text viewer, std::string& signature);
  static std::string withSignature(Text url, Text signature, Text signer, Text plaintext);

  TFileDBManager& db_;

  mutable std::mutex settingsMutex_;
  FileNetEnvironment environment_;
  ImageUrlCallback imageUrlCallback_;

  std::mutex signaturesMutex_;
  std::map<std::string, std::string> signatures_;  // By operator.

  const std::unique_ptr<TransferRegistry> transfers_;
  const std::unique_ptr<TaskQueue> taskQueue_;  // Last, so that its jobs end before the rest.
};

}  // namespace lvrx
