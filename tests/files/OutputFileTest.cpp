// Writing an export never replaces what is not a file of the user's: links
// are followed, FIFOs and devices written in place, modes and owners kept,
// and a failure names its real reason.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <thread>

#include "FileBytes.h"
#include "TempDir.h"
#include "files/OutputFile.h"

namespace brevanto::test {
namespace {

namespace fs = std::filesystem;

// Uses lstat rather than stat, so a symlink is reported as the link itself and not as its target.
// This is how the tests can see that a link stayed a link. A failed call becomes a test failure,
// and the zero-filled struct is returned.
struct stat StatOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return st;
}

// Runs one write and returns the FileError text, or "no error" if nothing was thrown. Any other
// exception type passes through and fails the test.
std::string MessageOf(const std::function<void()>& write) {
  try {
    write();
  } catch (const FileError& e) {
    return e.what();
  }
  return "no error";
}

// The umask for one test.
class ScopedUmask {
 public:
  // umask returns the mask it replaces, and the destructor puts that mask back, so later tests see
  // the process's own mask again.
  explicit ScopedUmask(mode_t mask) : old_(::umask(mask)) {}
  ~ScopedUmask() { ::umask(old_); }

 private:
  mode_t old_;
};

TEST(OutputFile, SymlinkIsFollowedAndStaysALink) {
  const TempDir dir;
  WriteFile(dir / "real.csv", "old");
  ::chmod((dir / "real.csv").c_str(), 0600);
  // The link's target is relative, so it resolves against the link's own folder and not against
  // the working folder.
  fs::create_symlink("real.csv", dir / "link.csv");
  // A chain of links, the last one to a device: written in place.
  fs::create_symlink("/dev/null", dir / "null");
  // Two hops: to-null.csv leads to null, which leads to /dev/null.
  fs::create_symlink(dir / "null", dir / "to-null.csv");

  WriteOutputFile(dir / "link.csv", "new table");
  WriteOutputFile(dir / "to-null.csv", "into nothing");

  EXPECT_TRUE(S_ISLNK(StatOf(dir / "link.csv").st_mode));
  EXPECT_EQ(ReadFile(dir / "real.csv"), "new table");
  EXPECT_EQ(StatOf(dir / "real.csv").st_mode & 07777, 0600u);
  EXPECT_TRUE(S_ISLNK(StatOf(dir / "to-null.csv").st_mode));
  // A write that replaced the device instead of writing into it would have left a regular file
  // behind the links.
  EXPECT_TRUE(S_ISCHR(StatOf("/dev/null").st_mode));
  // No temporary or backup file may be left beside the entries the test made.
  EXPECT_EQ(Entries(dir.Path()), (std::vector<std::string>{"link.csv", "null", "real.csv", "to-null.csv"}));
}

TEST(OutputFile, FifoIsWrittenAsAStream) {
  const TempDir dir;
  const std::string fifo = dir / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::string received;
  // Writing to a FIFO blocks until a reader opens it, so the reader runs on its own thread. It is
  // joined before `received` is read.
  std::thread reader([&] { received = ReadFile(fifo); });
  WriteOutputFile(fifo, "streamed table");
  reader.join();
  EXPECT_EQ(received, "streamed table");
  EXPECT_TRUE(S_ISFIFO(StatOf(fifo).st_mode));
}

TEST(OutputFile, NewFileFollowsTheUmaskAndOldFileKeepsModeAndOwner) {
  const TempDir dir;
  {
    const ScopedUmask mask(027);
    // A new file starts from 0666, and the umask removes bits from it: 0666 & ~027 gives 0640.
    WriteOutputFile(dir / "new.csv", "x");
  }
  EXPECT_EQ(StatOf(dir / "new.csv").st_mode & 07777, 0640u);

  const std::string other = dir / "other.csv";
  WriteFile(other, "someone's");
  ::chmod(other.c_str(), 0604);
  // Only root may give a file away; then the replaced file must stay the owner's.
  const bool root = ::geteuid() == 0;
  if (root) {
    // The owner is changed before the write, so the check below shows the recorder kept it rather
    // than giving the file to the writing process.
    ASSERT_EQ(::chown(other.c_str(), 4321, 4321), 0);
  }
  WriteOutputFile(other, "replaced");
  EXPECT_EQ(ReadFile(other), "replaced");
  EXPECT_EQ(StatOf(other).st_mode & 07777, 0604u);
  if (root) {
    EXPECT_EQ(StatOf(other).st_uid, 4321u);
  }
}

TEST(OutputFile, RefusesAFolderAndNamesRealReasons) {
  const TempDir dir;
  fs::create_directory(dir / "folder");
  // One name of 304 characters, longer than the per-name limit of common Linux filesystems, so the
  // system's own "File name too long" text is expected in the message.
  const std::string tooLong = dir / (std::string(300, 'x') + ".csv");
  EXPECT_NE(MessageOf([&] { WriteOutputFile(dir / "folder", "x"); }).find("it is a folder"), std::string::npos);
  EXPECT_NE(MessageOf([&] { CheckOutputFile(dir / "folder"); }).find("it is a folder"), std::string::npos);
  EXPECT_NE(MessageOf([&] { CheckOutputFile(tooLong); }).find("File name too long"), std::string::npos);
  EXPECT_NE(MessageOf([&] { CheckOutputFile(dir / "missing/a.csv"); }).find("there is no folder"), std::string::npos);
  EXPECT_EQ(MessageOf([&] { CheckOutputFile(dir / "fine.csv"); }), "no error");
  EXPECT_TRUE(fs::is_directory(dir / "folder"));

  // A write that fails half-way says why and leaves the old file.
  WriteFile(dir / "kept.csv", "earlier");
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  rlimit lowered = saved;
  lowered.rlim_cur = 4;
  // Once the size limit is lowered, a write past it sends SIGXFSZ, which would end the process.
  // With the signal ignored, the write fails with EFBIG instead.
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  setrlimit(RLIMIT_FSIZE, &lowered);
  const std::string full = MessageOf([&] { WriteOutputFile(dir / "kept.csv", "more than four bytes"); });
  // The limit and the handler are restored before any check, because the checks read files.
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_NE(full.find(std::strerror(EFBIG)), std::string::npos) << full;
  EXPECT_EQ(ReadFile(dir / "kept.csv"), "earlier");
  // A failed write leaves no partial or temporary file behind.
  EXPECT_EQ(Entries(dir.Path()), (std::vector<std::string>{"folder", "kept.csv"}));
}

TEST(OutputFile, DashIsStandardOutput) {
  const TempDir dir;
  const std::string captured = dir / "stdout";
  // Buffered text from earlier is flushed first, so it does not land in the capture file.
  std::fflush(stdout);
  // Keeps a copy of the real standard output so dup2 can restore it after the write.
  const int saved = ::dup(STDOUT_FILENO);
  const int file = ::open(captured.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ::dup2(file, STDOUT_FILENO);
  ::close(file);
  WriteOutputFile("-", "to the terminal");
  ::dup2(saved, STDOUT_FILENO);
  ::close(saved);
  EXPECT_EQ(ReadFile(captured), "to the terminal");
  // "-" is never created as a file in the working folder.
  EXPECT_FALSE(fs::exists("-"));
}

}  // namespace
}  // namespace brevanto::test
