#include "files/OutputFolder.h"

#include <QDir>
#include <QStandardPaths>
#include <filesystem>
#include <system_error>

#include "files/OutputFile.h"
#include "files/StartFolder.h"

namespace brevanto {

std::string MusicFolderPath() {
  const QString music = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
  if (!music.isEmpty()) return music.toStdString();
  return (QDir::homePath() + "/Music").toStdString();
}

void CheckOutputFolder(SignalState& s) {
  namespace fs = std::filesystem;
  std::error_code ec;
  s.MissingOutputFolder.clear();
  if (!s.OutputFolder.empty()) s.OutputFolder = ResolveUserPath(s.OutputFolder);
  if (s.OutputFolder.empty() || !fs::is_directory(s.OutputFolder, ec)) {
    s.MissingOutputFolder = s.OutputFolder;
    s.OutputFolder = MusicFolderPath();
    if (!fs::is_directory(s.OutputFolder, ec)) {
      fs::create_directories(s.OutputFolder, ec);
      // "Can not", in two words: the message users know.
      if (!fs::is_directory(s.OutputFolder, ec)) throw FileError("Can not create " + s.OutputFolder);
    }
  }
  s.OutputFolder = ResolveUserPath(s.OutputFolder);
  if (s.OutputFolder.size() > 1 && s.OutputFolder.back() == '/') s.OutputFolder.pop_back();
  s.PrevOutputFolder = s.OutputFolder;
}

std::string MissingFolderNotice(const SignalState& s) {
  if (s.MissingOutputFolder.empty()) return "";
  return "The output folder " + s.MissingOutputFolder + " does not exist (is its disk unplugged?); recordings go to " +
         s.OutputFolder + " meanwhile, and the settings keep " + s.MissingOutputFolder + ".";
}

}  // namespace brevanto
