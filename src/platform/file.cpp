/*
 * Wraps system calls on files without any buffer of its own. Both ways of opening a path meet in
 * open(), which turns the mode into flags and then examines the opened descriptor rather than the
 * path, so that what was checked is what gets used. A File owns its descriptor, with -1 for none,
 * and gives it up by moving or closing. Transfers loop until they are complete and start again
 * when a signal interrupts them. The functions on paths at the end need no open file.
 */
#include "platform/file.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace lvrx::platform {
namespace {

constexpr mode_t kPermissionsBeforeUmask = 0666;
constexpr mode_t kUserOnly = 0600;
constexpr mode_t kGroupAndOther = 077;
constexpr mode_t kAllPermissions = 07777;
constexpr mode_t kPrivateDirectory = 0700;

// Also strips the file type that st_mode carries: a regular file's 0100664 becomes 0600.
mode_t userPartOf(mode_t mode) { return mode & kAllPermissions & ~kGroupAndOther; }

int openFlags(File::Mode mode) {
  switch (mode) {
    case File::Mode::Read:
      return O_CLOEXEC | O_RDONLY;
    case File::Mode::Overwrite:
      return O_CLOEXEC | O_WRONLY | O_CREAT | O_TRUNC;
    case File::Mode::Append:
      return O_CLOEXEC | O_WRONLY | O_CREAT | O_APPEND;
    case File::Mode::Update:
      break;
  }
  return O_CLOEXEC | O_WRONLY | O_CREAT;
}

bool makeBlocking(int descriptor) {
  const int flags = fcntl(descriptor, F_GETFL);
  return flags >= 0 && fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) == 0;
}

}  // namespace

File::File(const char* path, Mode mode, Access access) { open(path, mode, access, false); }

File File::openRegular(const char* path, Mode mode, Access access) {
  // Opening a device may already do something, such as rewinding a tape.
  struct stat status;
  // A first look only, since the path may change before it is opened; open() checks the descriptor
  // again. A missing path goes on, so that the writing modes can create it.
  if (stat(path, &status) == 0 && !S_ISREG(status.st_mode)) return {};
  File file;
  file.open(path, mode, access, true);
  return file;
}

void File::open(const char* path, Mode mode, Access access, bool regularOnly) {
  const bool isPrivate = access == Access::Private && mode != Mode::Read;
  const mode_t permissions = isPrivate ? kUserOnly : kPermissionsBeforeUmask;
  // With O_NONBLOCK, opening a pipe does not wait for its other end.
  const int flags = openFlags(mode) | (regularOnly ? O_NONBLOCK : 0) | (isPrivate ? O_NOFOLLOW : 0);
  // The permissions count only when the file is created, and the umask narrows them further.
  descriptor_ = TEMP_FAILURE_RETRY(::open(path, flags, permissions));
  struct stat status;
  if (!isOpen() || fstat(descriptor_, &status) != 0) return;
  // O_NONBLOCK was meant for the opening alone, so it is taken off before anyone reads or writes.
  if (regularOnly && !(S_ISREG(status.st_mode) && makeBlocking(descriptor_))) {
    close();
    return;
  }
  // A file that was already there kept its old permissions through the opening.
  if (isPrivate && (status.st_mode & kGroupAndOther) != 0) {
    fchmod(descriptor_, userPartOf(status.st_mode));
  }
}

File& File::operator=(File&& other) noexcept {
  // The old descriptor moves into `other`, whose destructor closes it. Moving a File onto itself
  // changes nothing.
  std::swap(descriptor_, other.descriptor_);
  return *this;
}

File File::createTemporary(std::string& path) {
  path += ".XXXXXX";
  File file;
  // mkostemp() replaces the six X in place, which is how the caller learns the final path.
  file.descriptor_ = mkostemp(path.data(), O_CLOEXEC);
  return file;
}

std::optional<size_t> File::read(std::span<char> buffer) {
  size_t done = 0;
  // One call may return less than was asked for, so only a count of 0 means the end. An error
  // discards the count of what was read before it.
  while (done < buffer.size()) {
    const ssize_t count =
        TEMP_FAILURE_RETRY(::read(descriptor_, buffer.data() + done, buffer.size() - done));
    if (count < 0) return std::nullopt;
    if (count == 0) break;
    done += count;
  }
  return done;
}

bool File::write(std::string_view bytes) { return isOpen() && writeAll(descriptor_, bytes); }

bool File::seek(int64_t offset) { return lseek(descriptor_, offset, SEEK_SET) >= 0; }

int64_t File::size() const {
  struct stat status;
  return fstat(descriptor_, &status) == 0 ? status.st_size : -1;
}

bool File::sync() { return fsync(descriptor_) == 0; }

// The member becomes -1 before the system call, so a second close() or the destructor cannot close
// a number that has since been given to another file.
bool File::close() { return isOpen() && ::close(std::exchange(descriptor_, -1)) == 0; }

bool writeAll(int descriptor, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t count = TEMP_FAILURE_RETRY(::write(descriptor, bytes.data(), bytes.size()));
    if (count >= 0) {
      // Of 10 bytes with 4 taken, the next round offers the other 6.
      bytes.remove_prefix(count);
      continue;
    }
    pollfd writable{.fd = descriptor, .events = POLLOUT};
    // Only a full non-blocking descriptor is waited for, without a time limit; any other error
    // ends the write, with part of the bytes perhaps already out.
    if (errno != EAGAIN || TEMP_FAILURE_RETRY(poll(&writable, 1, -1)) < 0) return false;
  }
  return true;
}

bool restrictToUser(const std::string& path) {
  struct stat status;
  if (stat(path.c_str(), &status) != 0) return false;
  if ((status.st_mode & kGroupAndOther) == 0) return true;
  return chmod(path.c_str(), userPartOf(status.st_mode)) == 0;
}

bool makePrivateDirectory(const std::string& path) {
  return mkdir(path.c_str(), kPrivateDirectory) == 0 || errno == EEXIST;
}

RenameResult renameWithoutReplacing(const std::string& source, const std::string& target) {
  int result = renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE);
  if (result != 0 && (errno == EINVAL || errno == ENOSYS)) {
    // Some file systems, NFS among them, lack the flag.
    struct stat status;
    // lstat() does not follow links, so a dangling symbolic link also counts as an existing
    // target.
    if (lstat(target.c_str(), &status) == 0) return RenameResult::Failed;
    result = std::rename(source.c_str(), target.c_str());
  }
  if (result == 0) return RenameResult::Done;
  return errno == EXDEV ? RenameResult::OtherDevice : RenameResult::Failed;
}

}  // namespace lvrx::platform
