/*
 * Reads a whole file of at most capBytes into a string. It throws runtime_error with a reason when
 * the file can not be opened or read, is a folder, or is longer than the cap.
 */
#include "files/SmallTextFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace brevanto {

namespace {

// Uses the largest unit that divides exactly: 65536 gives "64 kB", and 1000 gives "1000 bytes".
std::string SizeText(size_t bytes) {
  if (bytes >= (1u << 20) && bytes % (1u << 20) == 0) return std::to_string(bytes >> 20) + " MB";
  if (bytes >= (1u << 10) && bytes % (1u << 10) == 0) return std::to_string(bytes >> 10) + " kB";
  return std::to_string(bytes) + " bytes";
}

}  // namespace

std::string ReadSmallTextFile(const std::string& path, size_t capBytes) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw std::runtime_error(std::strerror(errno));
  // Closes the descriptor on every way out, the throws included.
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) throw std::runtime_error("it is a folder, not a file");
  // One byte beyond the cap is read, so a file of exactly capBytes passes while a longer one is
  // caught without being read in full.
  std::string text(capBytes + 1, '\0');
  size_t got = 0;
  while (got < text.size()) {
    const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw std::runtime_error(std::strerror(errno));
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  if (got > capBytes) throw std::runtime_error("longer than " + SizeText(capBytes));
  text.resize(got);
  return text;
}

}  // namespace brevanto
