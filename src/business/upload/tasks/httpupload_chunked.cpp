/*
 * Sends a file chunk by chunk, with the server's replies deciding where the next chunk begins.
 * start() first asks restoreState() for an earlier result; without one, sendChunks() loops over
 * sendChunk() and parseChunkReply() until a reply carries the published location. They share
 * chunk_: sendChunk() sets its size and digest, the reply sets its offset and uuid, and it is
 * stored after each accepted reply so that a later upload can resume.
 */
#include <algorithm>

#include "business/upload/tasks/httpupload.h"
#include "business/upload/tasks/uploadstatedb.h"
#include "common/digest.h"
#include "common/files.h"
#include "common/json.h"
#include "common/text.h"
#include "http/httpmanageroptions.h"
#include "http/logmask.h"
#include "tlog/log.h"

namespace krel {
namespace {

using lvrx::TError;

TError unreadableError() { return {lvrx::kErrBadParameter, "fail to mmap file data"}; }

TError replyError(const std::string& response) {
  return {lvrx::kErrJson, "JSON format not works as expected, response:" + response};
}

// Gives up on a server that keeps asking for bytes that it already had.
class StallGuard {
 public:
  // Told where a chunk began and where the server wants the next one.
  bool allows(int64_t sent, int64_t next) {
    // The third stall is refused. Only a position past the furthest one clears the count, so a
    // server that swings between 0 and 8 is stopped too: falling from 8 to 0 is a stall, and
    // getting back to 8 does not reset it.
    if (next <= sent) return ++stalls_ < kMaxStalls;
    if (next > furthest_) stalls_ = 0;
    furthest_ = std::max(furthest_, next);
    return true;
  }

 private:
  static constexpr int kMaxStalls = 3;

  int64_t furthest_ = 0;
  int stalls_ = 0;
};

FormFields buildChunkFields(const UploadFileInfo& file, const ChunkInfo& chunk) {
  FormFields fields = buildUploadFields(file);
  fields.insert({{"currentMD5", chunk.md5},
                 {"currentSize", std::to_string(chunk.currentSize)},
                 {"offset", std::to_string(chunk.offset)},
                 {"uuid", chunk.uuid}});
  return fields;
}

// The final reply gives `publish`; any other moves `chunk` to an offset within `length`.
TError parseChunkReply(const std::string& response, int64_t length, ChunkInfo& chunk,
                       std::optional<PublishInfo>& publish) {
  Json::Value reply;
  if (lvrx::parseJson(response, reply).code != lvrx::kOk) {
    return {lvrx::kErrJson, "failed to parse json: " + response};
  }
  const auto isText = [&](const char* key) { return lvrx::member(reply, key).isString(); };
  const auto text = [&](const char* key) {
    return isText(key) ? lvrx::readString(reply, key) : "";
  };
  if (isText("pubUrl") && isText("stoid")) {
    publish = {.path = chunk.path,
               .pubUrl = text("pubUrl"),
               .stoid = text("stoid"),
               .traceReserveMark = text("trace_reserve_mark")};
    return {};
  }
  const Json::Value& offset = lvrx::member(reply, "offset");
  // isUInt64() rules out negative numbers, and std::cmp_greater compares unsigned with signed by
  // value. An offset equal to `length` passes here, and sendChunks() turns it into a failure. A
  // refused reply leaves `chunk` unchanged.
  if (!isText("uuid") || !offset.isUInt64() || std::cmp_greater(lvrx::uint64Of(offset), length)) {
    return replyError(response);
  }
  chunk.uuid = text("uuid");
  chunk.offset = lvrx::int64Of(offset);
  return {};
}

}  // namespace

std::string buildResultUrl(const std::string& suffix, const PublishInfo& publish, bool isPub) {
  if (isPub) return publish.pubUrl;
  std::string host = publish.domain;
  if (!lvrx::contains(host, "https://")) {
    if (lvrx::contains(host, "http://"))
      host = lvrx::substringAfter(host, "http://", /*fromLast=*/false);
    host = "https://" + host;
  }
  return host + "/f/" + publish.stoid + suffix;
}

void HttpUploadImplLarge::start(HttpCallbacks callbacks) {
  callbacks_ = std::move(callbacks);
  file_ = makeUploadFileInfo(localPath());
  if (file_.length <= 0) return callbacks_.fail(unreadableError());
  if (const auto earlier = restoreState()) {
    return callbacks_.succeed(buildResultUrl(file_.suffix, *earlier, file_.pub));
  }
  postWithToken(callbacks_, std::bind_front(&HttpUploadImplLarge::sendChunks, this));
}

// Starts over unless the stored record matches the file, the file has not expired and the row that
// the status calls for is found.
std::optional<PublishInfo> HttpUploadImplLarge::restoreState() {
  UploadStateDb& db = UploadStateDb::instance();
  UploadFileInfo stored;
  const UploadStatus status = db.selectFileInfo(file_.path, stored);
  const bool unchanged = file_.isSameFile(stored) && !file_.isExpired();

  PublishInfo earlier;
  if (unchanged && status == UploadStatus::Finished && db.selectPublish(file_.path, earlier))
    return earlier;
  if (unchanged && status == UploadStatus::InProgress && db.selectChunk(file_.path, chunk_)) {
    // Everything was confirmed but the final reply never came: sending the end again brings it.
    if (chunk_.offset >= file_.length) {
      // Counting from the last byte keeps the chunk from being empty: if the alignment were 256, a
      // length of 1000 would give 999 - 231 = 768, and 1024 would give 1023 - 255 = 768, not 1024.
      const int64_t lastByte = file_.length - 1;
      chunk_.offset = lastByte - lastByte % HttpManagerOptions::kChunkAlignment;
    }
    return std::nullopt;
  }
  // Must come before saveFileInfo(), whose row it would delete. It also clears chunk and publish
  // rows left from earlier content.
  db.deleteByPath(file_.path);
  db.saveFileInfo(file_, UploadStatus::Registered);
  chunk_ = {.path = file_.path};
  return std::nullopt;
}

void HttpUploadImplLarge::sendChunks(const std::string& stoken, const std::string& domain) {
  HttpOperation& operation = openOperation(
      domain + "/sTokenContinueUpload",
      {"Content-Type:multipart/form-data", "stoken:" + stoken, "Connection: Keep-Alive", "Expect:"},
      "");
  StallGuard stallGuard;
  for (;;) {
    const int64_t sentFrom = chunk_.offset;
    std::string response;
    TError error = sendChunk(operation, response);
    // Tested before the error, since a cancelled upload ends without a callback, whatever
    // sendChunk() returned.
    if (operation.isCancelled()) {
      LOG_INFO << "upload canceled, break";
      return;
    }
    std::optional<PublishInfo> result;
    if (error.code == lvrx::kOk) error = parseChunkReply(response, file_.length, chunk_, result);
    if (error.code != lvrx::kOk) return callbacks_.fail(error);
    if (result) {
      result->domain = domain;
      return publish(*result);
    }
    // Stored before the check below, so an upload that fails there keeps its progress. If the
    // offset equals the length, the next restoreState() steps back and sends the end again.
    UploadStateDb::instance().saveChunk(chunk_);
    UploadStateDb::instance().updateStatus(file_.path, UploadStatus::InProgress);
    if (chunk_.offset == file_.length || !stallGuard.allows(sentFrom, chunk_.offset)) {
      return callbacks_.fail(replyError(response));
    }
  }
}

TError HttpUploadImplLarge::sendChunk(HttpOperation& operation, std::string& response) {
  const int64_t chunkSize = HttpManagerOptions::getInstance().getChunkSize();
  // The last chunk is what remains: with a chunk size of 256, offset 768 of 1000 leaves 232 bytes.
  chunk_.currentSize = std::min(chunkSize, file_.length - chunk_.offset);
  const auto bytes = lvrx::readFileRange(file_.path, chunk_.offset, chunk_.currentSize);
  if (!bytes) return unreadableError();
  chunk_.md5 = lvrx::md5HexOfBuffer(bytes->data(), bytes->size());

  operation.setFormFields(buildChunkFields(file_, chunk_));
  operation.setUploadBuffer(*bytes);
  const int status = operation.upload(response, [this](double, double sent) {
    // Progress counts over the whole file: at offset 768 of 1000, 100 sent is reported as 868. A
    // sum above the length is dropped.
    const auto total = static_cast<double>(file_.length);
    const double now = static_cast<double>(chunk_.offset) + sent;
    if (now <= total) callbacks_.progress(total, now);
  });
  LOG_INFO << "upload code:" << status << " response:" << loggableReply(response);
  return status == kHttpOk ? TError() : TError(status, response);
}

void HttpUploadImplLarge::publish(const PublishInfo& result) {
  UploadStateDb& db = UploadStateDb::instance();
  // parseChunkReply() leaves the offset alone on the final reply, so the chunk just sent is added
  // here: 768 + 232 = 1000.
  chunk_.offset += chunk_.currentSize;
  db.saveChunk(chunk_);
  db.savePublish(result);
  // Set last: Finished makes restoreState() look for the publish row, which has to be written by
  // then.
  db.updateStatus(file_.path, UploadStatus::Finished);
  callbacks_.succeed(buildResultUrl(file_.suffix, result, file_.pub));
}

}  // namespace krel
