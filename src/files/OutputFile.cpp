#include "files/OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <vector>

#include "files/FileNames.h"

namespace brevanto {

namespace {

// As many links as the kernel follows before it reports a loop.
constexpr int MaxLinkHops = 40;

[[noreturn]] void Fail(const std::string& what, const std::string& path, int err) {
  throw FileError(what + path + ": " + std::strerror(err));
}

[[noreturn]] void FailBecause(const std::string& what, const std::string& path, const std::string& why) {
  throw FileError(what + path + ": " + why);
}

std::string FolderOf(const std::string& path) { return path.substr(0, path.size() - FileNameOf(path).size()); }

// The file `path` names once every symbolic link on its last step is
// followed; unchanged when it is no link or does not exist.
std::string FollowLinks(const std::string& path) {
  std::string target = path;
  for (int hop = 0; hop < MaxLinkHops; ++hop) {
    struct stat st {};
    if (::lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return target;
    std::vector<char> link(static_cast<size_t>(st.st_size > 0 ? st.st_size : PATH_MAX) + 1);
    const ssize_t n = ::readlink(target.c_str(), link.data(), link.size());
    if (n < 0) Fail("Can not write ", path, errno);
    const std::string to(link.data(), static_cast<size_t>(n));
    target = to.starts_with('/') ? to : FolderOf(target) + to;
  }
  Fail("Can not write ", path, ELOOP);
}

// Writes and closes `fd`; false with errno set on failure. `sync`: flushed
// to the disk first, so that after a crash a renamed file is complete.
bool WriteAndClose(int fd, std::string_view bytes, bool sync) {
  bool ok = WriteAll(fd, bytes.data(), bytes.size()) && (!sync || ::fsync(fd) == 0);
  const int err = errno;
  ok = ::close(fd) == 0 && ok;
  if (!ok && errno == 0) errno = err;
  return ok;
}

// A fresh, hidden name in `folder`, created exclusively so that no other
// file is ever touched. It is short, so any name the target may have leaves
// room for it. Its permissions follow the umask like any new file's.
int CreateTempIn(const std::string& folder, std::string& tempPath) {
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    tempPath = folder + ".brevanto-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".tmp";
    const int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// The new file takes the old one's owner where the process may give it
// (root may; anyone may pass on a group they belong to), then its mode.
// Neither is a reason to fail: the content is what was asked for.
void TakeOverOwnerAndMode(int fd, const struct stat& old) {
  if (::fchown(fd, old.st_uid, old.st_gid) != 0 && ::fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0) {
    // The new file stays the user's own, with the old mode.
  }
  if (::fchmod(fd, old.st_mode & 07777) != 0) {
    // Left with the umask's permissions, never wider.
  }
}

// Whole or nothing: `target` gets the new content complete, or keeps its
// old one. `old` is the regular file being replaced, if any.
void ReplaceWhole(const std::string& path, const std::string& target, const struct stat* old, std::string_view bytes) {
  std::string tempPath;
  const int fd = CreateTempIn(FolderOf(target), tempPath);
  if (fd < 0) Fail("Can not create ", path, errno);
  if (old) TakeOverOwnerAndMode(fd, *old);
  if (!WriteAndClose(fd, bytes, true) || ::rename(tempPath.c_str(), target.c_str()) != 0) {
    const int err = errno;
    ::unlink(tempPath.c_str());
    Fail("Can not write ", path, err);
  }
}

// A FIFO or a device: written as a stream, as it is, never replaced.
void WriteInPlace(const std::string& path, const std::string& target, std::string_view bytes) {
  const int fd = ::open(target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0 || !WriteAndClose(fd, bytes, false)) Fail("Can not write ", path, errno);
}

void WriteStandardOutput(std::string_view bytes) {
  // What the program has printed before goes first.
  std::cout.flush();
  std::fflush(stdout);
  if (!WriteAll(STDOUT_FILENO, bytes.data(), bytes.size())) Fail("Can not write ", "to standard output", errno);
}

void CheckNewFile(const std::string& path, const std::string& target) {
  const std::string given = FolderOf(target);
  const std::string folder = given.empty() ? "." : given;
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    FailBecause("Can not create ", path, "there is no folder " + folder);
  }
  if (::access(folder.c_str(), W_OK | X_OK) != 0) Fail("Can not create ", path, errno);
  const long nameMax = ::pathconf(folder.c_str(), _PC_NAME_MAX);
  if (target.size() >= PATH_MAX || (nameMax > 0 && FileNameOf(target).size() > static_cast<size_t>(nameMax))) {
    Fail("Can not create ", path, ENAMETOOLONG);
  }
}

}  // namespace

bool PwriteAll(int fd, const void* data, size_t size, off_t offset) {
  for (;;) {
    const ssize_t n = ::pwrite(fd, data, size, offset);
    if (n == static_cast<ssize_t>(size)) return true;
    if (n >= 0) errno = EIO;
    if (errno != EINTR) return false;
  }
}

bool WriteAll(int fd, const void* data, size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ::write(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

void WriteOutputFile(const std::string& path, std::string_view bytes) {
  if (path == StandardOutputPath) return WriteStandardOutput(bytes);
  const std::string target = FollowLinks(path);
  struct stat st {};
  if (::stat(target.c_str(), &st) != 0) {
    if (errno != ENOENT) Fail("Can not write ", path, errno);
    return ReplaceWhole(path, target, nullptr, bytes);
  }
  if (S_ISDIR(st.st_mode)) FailBecause("Can not write ", path, "it is a folder, not a file");
  if (!S_ISREG(st.st_mode)) return WriteInPlace(path, target, bytes);
  // A file the user may not write stays as it is, even where its folder
  // would let it be replaced.
  if (::access(target.c_str(), W_OK) != 0) Fail("Can not write ", path, errno);
  ReplaceWhole(path, target, &st, bytes);
}

void CheckOutputFile(const std::string& path) {
  if (path == StandardOutputPath) return;
  const std::string target = FollowLinks(path);
  struct stat st {};
  if (::stat(target.c_str(), &st) != 0) {
    if (errno != ENOENT && errno != ENOTDIR) Fail("Can not write ", path, errno);
    return CheckNewFile(path, target);
  }
  if (S_ISDIR(st.st_mode)) FailBecause("Can not write ", path, "it is a folder, not a file");
  if (::access(target.c_str(), W_OK) != 0) Fail("Can not write ", path, errno);
  // A regular file is replaced through a new file beside it.
  if (S_ISREG(st.st_mode)) CheckNewFile(path, target);
}

}  // namespace brevanto
