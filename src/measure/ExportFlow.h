#pragma once
// The File menu of the sweep and averaging windows without the windows: ask
// for a path (the dialog asks before overwriting), force the extension,
// write, and report a failure naming the path. Cancelling writes nothing.

#include <functional>
#include <optional>
#include <string>

#include "engine/Prompter.h"

namespace brevanto {

struct SaveRequest {
  std::string Title;
  std::string Filter;         // Qt filter syntax, e.g. "csv files (*.CSV)"
  std::string DefaultSuffix;  // added by the dialog to a name without one; may be empty
  std::string DefaultName;
  std::string Extension;  // forced after the dialog, e.g. ".csv"
};

class SaveDialog {
 public:
  virtual ~SaveDialog() = default;
  // The chosen path, or nothing when the user cancelled.
  virtual std::optional<std::string> AskSavePath(const SaveRequest& request) = 0;
  // A file to read (a calibration file, a saved report) under `title`,
  // offering the files `filter` names (Qt filter syntax); nothing when the
  // user cancelled, or where no dialog can open one.
  virtual std::optional<std::string> AskOpenPath(const std::string& /*title*/, const std::string& /*filter*/) {
    return std::nullopt;
  }
};

// Writes to the path; throws an exception whose text names the path when it
// cannot.
using FileWriter = std::function<void(const std::string& path)>;

enum class SaveOutcome { Cancelled, Saved, Failed };

SaveOutcome RunSave(SaveDialog& dialog, Prompter& prompter, const SaveRequest& request, const FileWriter& write);

// The table's request under its own title, and the picture's, which both
// windows share.
SaveRequest CsvSaveRequest(const std::string& title, const std::string& defaultName);
SaveRequest BitmapSaveRequest(const std::string& defaultName);
// A plot's picture as PNG, from any plot's context menu.
SaveRequest PictureSaveRequest(const std::string& defaultName);

}  // namespace brevanto
