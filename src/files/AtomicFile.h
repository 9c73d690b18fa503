#pragma once
// Replacing a file without ever leaving a half-written one under its name:
// the content goes to a new file in the same folder, which is renamed over
// the target only once it is complete.

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace brevanto {

// A file that could not be created or written; the message names the path.
class FileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Writes `bytes` as the whole new content of `path`.
void ReplaceFileContent(const std::string& path, std::string_view bytes);

// Lets `writeTo` write a file at the temporary path it is given (returning
// false on failure), then puts it in place as `path`.
void ReplaceFileWith(const std::string& path, const std::function<bool(const std::string& tempPath)>& writeTo);

}  // namespace brevanto
