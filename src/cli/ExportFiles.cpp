#include "cli/ExportFiles.h"

#include <unistd.h>

#include <QGuiApplication>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "cli/CliErrors.h"
#include "graph/BitmapFile.h"
#include "graph/GraphState.h"

namespace brevanto {

void CheckOutputPath(const std::string& option, const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::path target(path);
  if (fs::is_directory(target, error)) throw RunError(option + " " + path + ": is a folder, not a file");
  const fs::path folder = target.parent_path();
  if (!fs::is_directory(folder, error)) throw RunError(option + " " + path + ": the folder does not exist");
  if (::access(folder.c_str(), W_OK | X_OK) != 0) {
    throw RunError(option + " " + path + ": the folder is not writable");
  }
}

void CheckExportPaths(const std::string& csvPath, const std::string& bmpPath) {
  if (!csvPath.empty()) CheckOutputPath("--csv", csvPath);
  if (!bmpPath.empty()) CheckOutputPath("--bmp", bmpPath);
}

PlotText::PlotText() {
  if (QGuiApplication::instance()) return;
  // No display is needed for drawing into images.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  static int argc = 1;
  static char name[] = "brevanto";
  static char* argv[] = {name, nullptr};
  app_ = std::make_unique<QGuiApplication>(argc, argv);
}

PlotText::~PlotText() = default;

void WriteEach(const std::vector<OutputFile>& files) {
  std::string failures;
  for (const OutputFile& file : files) {
    if (file.Path.empty()) continue;
    try {
      file.Write();
    } catch (const std::exception& e) {
      failures += (failures.empty() ? "" : "; ") + std::string(e.what());
    }
  }
  if (!failures.empty()) throw RunError(failures);
}

namespace {

// Draws the measurement's plot as its window does and saves it as the
// window's bitmap export does.
void SavePlotBitmap(const std::string& path, MeasureResults& results) {
  const PlotText text;
  Canvas canvas(MeasureImageWidth, MeasureImageHeight);
  results.DrawPlot(canvas);
  SaveBitmapFile(canvas, path);
}

}  // namespace

void WriteExports(MeasureResults& results, const std::string& csvPath, const std::string& bmpPath) {
  WriteEach({{bmpPath, [&] { SavePlotBitmap(bmpPath, results); }}, {csvPath, [&] { results.SaveCsv(csvPath); }}});
}

}  // namespace brevanto
