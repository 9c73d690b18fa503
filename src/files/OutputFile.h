#pragma once
// The one way an export (a CSV table, a bitmap, a picture) is written,
// from the windows and the command line alike, so that saving never
// replaces anything that is not a file of the user's:
//  - "-" is standard output;
//  - a symbolic link is followed, and the file it points to is written;
//    the link stays a link;
//  - a regular file is replaced whole or not at all: the content goes to a
//    new file in the same folder, which takes over the old file's mode and,
//    where the process may, its owner, and is renamed over it once complete;
//  - a new file gets the permissions 0666 minus the umask;
//  - anything else that exists (a FIFO, a device) is written in place as a
//    stream, never renamed over; a folder is refused.

#include <sys/types.h>

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

namespace brevanto {

// A file that could not be created or written; the message names the path
// and the system's reason.
class FileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The path that stands for standard output.
inline constexpr std::string_view StandardOutputPath = "-";

// Writes `bytes` as the whole new content of `path`, as described above.
// Throws FileError on failure.
void WriteOutputFile(const std::string& path, std::string_view bytes);

// Writes all `size` bytes to `fd`, going on after a signal or a short
// write; false with errno set when the system refuses.
bool WriteAll(int fd, const void* data, size_t size);
// Writes all `size` bytes at `offset` (a header rewritten in place); false
// with errno set when the system refuses or writes short.
bool PwriteAll(int fd, const void* data, size_t size, off_t offset);

// Throws FileError with the reason when `path` could not be written by
// WriteOutputFile (missing or unwritable folder, a name too long, a folder,
// a file not writable), before anything is spent on making its content.
void CheckOutputFile(const std::string& path);

}  // namespace brevanto
