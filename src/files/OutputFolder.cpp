/*
 * Chooses and normalizes the folder that receives recordings. CheckOutputFolder replaces a stored
 * folder that is not an existing directory with the user's music folder, creating it if needed,
 * and remembers the missing one so that MissingFolderNotice can tell the user.
 */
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

void CheckOutputFolder(RecordFiles& files) {
  namespace fs = std::filesystem;
  std::error_code ec;
  std::string& folder = files.OutputFolder;
  files.MissingOutputFolder.clear();
  if (!folder.empty()) folder = ResolveUserPath(folder);
  if (folder.empty() || !fs::is_directory(folder, ec)) {
    // The resolved path is kept here; it is empty when no folder was stored, and the notice then
    // stays silent.
    files.MissingOutputFolder = folder;
    folder = MusicFolderPath();
    if (!fs::is_directory(folder, ec)) {
      fs::create_directories(folder, ec);
      // "Can not", in two words: the message users know.
      if (!fs::is_directory(folder, ec)) throw FileError("Can not create " + folder);
    }
  }
  folder = ResolveUserPath(folder);
  // A trailing slash is dropped, except on the root "/".
  if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  files.PrevOutputFolder = folder;
}

std::string MissingFolderNotice(const RecordFiles& files) {
  if (files.MissingOutputFolder.empty()) return "";
  return "The output folder " + files.MissingOutputFolder +
         " does not exist (is its disk unplugged?); recordings go to " + files.OutputFolder +
         " meanwhile, and the settings keep " + files.MissingOutputFolder + ".";
}

}  // namespace brevanto
