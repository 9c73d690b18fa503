/*
 * Splits paths at their last "/", builds the numbered recording file names and finds the first
 * free number by looking at the file system.
 */
#include "files/FileNames.h"

#include <sys/stat.h>

namespace brevanto {

std::string FileNameOf(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string ChangeExtension(const std::string& path, const std::string& extension) {
  const auto slash = path.rfind('/');
  const auto nameStart = slash == std::string::npos ? 0 : slash + 1;
  const auto dot = path.rfind('.');
  // A dot before the file name belongs to a folder: "dir.v1/file" with ".csv" gives
  // "dir.v1/file.csv".
  if (dot == std::string::npos || dot < nameStart) return path + extension;
  return path.substr(0, dot) + extension;
}

std::string RecordNumberText(int n) {
  std::string text = std::to_string(n);
  // Padding only below three digits: 7 gives "007", 1234 stays "1234".
  if (text.size() < 3) text.insert(0, 3 - text.size(), '0');
  return text;
}

std::string RecordFilePathFor(const std::string& folder, int n, const std::string& extension) {
  return folder + "/record" + RecordNumberText(n) + extension;
}

namespace {

// Any directory entry counts, a dangling link included: creating over it
// would fail or write elsewhere.
bool Exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

}  // namespace

std::optional<int> NextRecordNumber(const std::string& folder, int first) {
  // A first number below 1 starts at 1; each number tried costs up to two lstat calls.
  for (int n = first < 1 ? 1 : first; n <= MaxRecordNumber; ++n) {
    if (!Exists(RecordFilePathFor(folder, n, ".wav")) && !Exists(RecordFilePathFor(folder, n, ".mp3"))) {
      return n;
    }
  }
  return std::nullopt;
}

}  // namespace brevanto
