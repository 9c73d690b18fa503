#include "files/StartFolder.h"

#include <sys/stat.h>

#include <climits>

#include "files/OutputFile.h"

namespace brevanto {

namespace {

namespace fs = std::filesystem;

struct Start {
  fs::path Folder;
  std::string Problem;  // why Folder is empty
};

const Start& TheStart() {
  static const Start start = [] {
    std::error_code error;
    fs::path folder = fs::current_path(error);
    return error ? Start{{}, error.message()} : Start{std::move(folder), {}};
  }();
  return start;
}

bool IsLink(const fs::path& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// The system resolves "link/.." from where the link leads, not by dropping
// "link" as text would; elsewhere the two agree and the path keeps the
// user's own spelling.
fs::path Normal(const fs::path& path) {
  fs::path out;
  for (const fs::path& step : path) {
    if (step.empty() || step == ".") continue;
    if (step != "..") {
      out /= step;
      continue;
    }
    if (out.has_relative_path() && IsLink(out)) {
      std::error_code error;
      fs::path target = fs::canonical(out, error);
      if (!error) out = std::move(target);
    }
    if (out.has_relative_path() && out.filename() != "..") {
      out = out.parent_path();
    } else if (out.is_relative()) {
      out /= "..";
    }
  }
  return out.empty() ? fs::path(".") : out;
}

}  // namespace

const fs::path& StartFolder() { return TheStart().Folder; }

std::string ResolveUserPath(const std::string& typed) {
  const fs::path path(typed);
  if (path.is_absolute()) return Normal(path).string();
  if (StartFolder().empty()) {
    // The system may not give a folder's whole path (deeper than it takes)
    // and still resolve a path from it; a deleted folder resolves nothing.
    struct stat st {};
    if (::stat(".", &st) == 0 && st.st_nlink > 0) return typed;
    throw FileError("'" + typed + "' is relative to the folder the program was started in, which is gone (" +
                    TheStart().Problem + "); give the whole path");
  }
  std::string absolute = Normal(StartFolder() / path).string();
  if (absolute.size() < PATH_MAX) return absolute;
  return typed;
}

}  // namespace brevanto
