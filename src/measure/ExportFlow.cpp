#include "measure/ExportFlow.h"

#include <exception>
#include <filesystem>
#include <system_error>

#include "files/FileNames.h"

namespace brevanto {

namespace {

constexpr char CsvFilter[] = "csv files (*.CSV)";
constexpr char BitmapFilter[] = "Bitmaps (*.bmp)";
// No blank before the parenthesis, unlike the menu item: the dialog's own
// title, not a typo.
constexpr char BitmapTitle[] = "Save As Windows Bitmap(*.bmp)";
constexpr char PictureTitle[] = "Save Picture";
constexpr char PictureFilter[] = "PNG pictures (*.png)";

bool Exists(const std::string& path) {
  std::error_code error;
  return std::filesystem::exists(path, error);
}

}  // namespace

SaveOutcome RunSave(SaveDialog& dialog, Prompter& prompter, const SaveRequest& request, const FileWriter& write) {
  const std::optional<std::string> chosen = dialog.AskSavePath(request);
  if (!chosen || chosen->empty()) return SaveOutcome::Cancelled;
  const std::string path = ChangeExtension(*chosen, request.Extension);
  // The dialog only asked about the name as typed; a changed extension can
  // point at another file that exists.
  if (path != *chosen && Exists(path) && !prompter.Confirm(path + " already exists.\rDo you want to replace it?")) {
    return SaveOutcome::Cancelled;
  }
  try {
    write(path);
  } catch (const std::exception& error) {
    prompter.Message(error.what());
    return SaveOutcome::Failed;
  }
  return SaveOutcome::Saved;
}

SaveRequest CsvSaveRequest(const std::string& title, const std::string& defaultName) {
  return {title, CsvFilter, "csv", defaultName, ".csv"};
}

SaveRequest BitmapSaveRequest(const std::string& defaultName) {
  return {BitmapTitle, BitmapFilter, "", defaultName, ".bmp"};
}

SaveRequest PictureSaveRequest(const std::string& defaultName) {
  return {PictureTitle, PictureFilter, "png", defaultName, ".png"};
}

}  // namespace brevanto
