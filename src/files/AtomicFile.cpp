/*
 * Replaces a file by writing its new content into a freshly created hidden file in the same
 * folder, flushing that file to disk and renaming it over the target. ReplaceFileWith creates and
 * closes the temporary file, hands its path to a writer callback, and on any failure removes the
 * temporary file and throws FileError naming the path and the errno text. ReplaceFileContent is
 * one such writer, for a byte string.
 */
#include "files/AtomicFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "files/FileNames.h"

namespace brevanto {

namespace {

// The message is `what` followed directly by the path, so callers pass text ending in a space.
[[noreturn]] void Fail(const std::string& what, const std::string& path, int err) {
  throw FileError(what + path + ": " + std::strerror(err));
}

// A fresh, hidden name beside `path`, created exclusively so that no other
// file is ever touched. Its permissions follow the umask like any new file.
int CreateTempBeside(const std::string& path, std::string& tempPath) {
  // Shared by every call in the process, so two replacements of one path in one process get
  // different names; the process id keeps processes apart.
  static std::atomic<unsigned> counter{0};
  const std::string name = FileNameOf(path);
  // The folder keeps its trailing slash, or is empty for a bare name: "a/b.txt" gives
  // "a/.b.txt.<pid>-<n>.tmp".
  const std::string folder = path.substr(0, path.size() - name.size());
  for (int attempt = 0; attempt < 100; ++attempt) {
    tempPath = folder + "." + name + "." + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".tmp";
    const int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    // Only a name already taken is retried; any other open error ends the loop at once, with errno
    // as open left it.
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  // After 100 taken names the caller reports EEXIST as the reason.
  errno = EEXIST;
  return -1;
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    // A write may take only part of the bytes; the loop goes on from where it stopped, and EINTR
    // just retries.
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// Flushed before the rename, so that after a crash the name holds either
// the old or the complete new content.
bool Sync(const std::string& tempPath) {
  const int fd = ::open(tempPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0;
  // The close may change errno, so the fsync error is kept across it.
  const int err = errno;
  ::close(fd);
  errno = err;
  return ok;
}

void PutInPlace(const std::string& tempPath, const std::string& path) {
  // A failed sync skips the rename; on either failure the temporary file is removed and the target
  // keeps its old content.
  if (!Sync(tempPath) || ::rename(tempPath.c_str(), path.c_str()) != 0) {
    const int err = errno;
    ::unlink(tempPath.c_str());
    Fail("Can not write ", path, err);
  }
}

}  // namespace

void ReplaceFileContent(const std::string& path, std::string_view bytes) {
  ReplaceFileWith(path, [bytes](const std::string& tempPath) {
    // No O_CREAT: the file already exists, created by CreateTempBeside.
    const int fd = ::open(tempPath.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) return false;
    const bool written = WriteAll(fd, bytes);
    const int err = errno;
    const bool closed = ::close(fd) == 0;
    // A failed write's errno is put back so it is reported rather than one from close; when only
    // close fails, its errno stands.
    if (!written) errno = err;
    return written && closed;
  });
}

void ReplaceFileWith(const std::string& path, const std::function<bool(const std::string& tempPath)>& writeTo) {
  std::string tempPath;
  const int fd = CreateTempBeside(path, tempPath);
  if (fd < 0) Fail("Can not create ", path, errno);
  ::close(fd);
  bool written = false;
  // Cleared so that a writer returning false without setting errno is reported as EIO instead of a
  // stale error.
  errno = 0;
  // An exception from the writer removes the temporary file and goes on unchanged.
  try {
    written = writeTo(tempPath);
  } catch (...) {
    ::unlink(tempPath.c_str());
    throw;
  }
  if (!written) {
    const int err = errno != 0 ? errno : EIO;
    ::unlink(tempPath.c_str());
    Fail("Can not write ", path, err);
  }
  PutInPlace(tempPath, path);
}

}  // namespace brevanto
