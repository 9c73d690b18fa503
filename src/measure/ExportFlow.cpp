#include "measure/ExportFlow.h"

#include <filesystem>
#include <system_error>

namespace brevanto {

namespace {

constexpr char CsvFilter[] = "csv files (*.CSV)";
constexpr char BitmapFilter[] = "Bitmaps (*.bmp)";
constexpr char BitmapTitle[] = "Save As Windows Bitmap(*.bmp)";

std::string WithExtension(const std::string& path, const std::string& extension) {
  return std::filesystem::path(path).replace_extension(extension).string();
}

bool Exists(const std::string& path) {
  std::error_code error;
  return std::filesystem::exists(path, error);
}

}  // namespace

SaveOutcome RunSave(SaveDialog& dialog, Prompter& prompter, const SaveRequest& request,
                    const FileWriter& write) {
  const std::optional<std::string> chosen = dialog.AskSavePath(request);
  if (!chosen || chosen->empty()) return SaveOutcome::Cancelled;
  const std::string path = WithExtension(*chosen, request.Extension);
  // The dialog only asked about the name as typed; a changed extension can
  // point at another file that exists.
  if (path != *chosen && Exists(path) &&
      !prompter.Confirm(path + " already exists.\rDo you want to replace it?")) {
    return SaveOutcome::Cancelled;
  }
  const std::string failure = write(path);
  if (failure.empty()) return SaveOutcome::Saved;
  prompter.Message("Can not write " + path + ": " + failure);
  return SaveOutcome::Failed;
}

SaveRequest SweepCsvRequest(const std::string& stamp) {
  return {"Save As Text File (*.csv) - ", CsvFilter, "csv", "SineSweep-" + stamp, ".csv"};
}

SaveRequest SweepBitmapRequest(const std::string& stamp) {
  return {BitmapTitle, BitmapFilter, "", "SineSweep-" + stamp, ".bmp"};
}

SaveRequest AverageCsvRequest(const std::string& stamp) {
  return {"Save As Text File (*.csv)", CsvFilter, "csv", "AveragedSpectrum-" + stamp, ".csv"};
}

SaveRequest AverageBitmapRequest(const std::string& stamp) {
  return {BitmapTitle, BitmapFilter, "", "AveragedSpectrum-" + stamp, ".bmp"};
}

}  // namespace brevanto
