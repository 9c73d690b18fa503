#include "cli/ExportFiles.h"

#include <QGuiApplication>
#include <functional>
#include <memory>
#include <vector>

#include "cli/CliErrors.h"
#include "files/OutputFile.h"
#include "graph/BitmapFile.h"
#include "graph/GraphState.h"

namespace brevanto {

void CheckOutputPath(const std::string& option, const std::string& path) {
  try {
    CheckOutputFile(path);
  } catch (const FileError& e) {
    throw RunError(option + ": " + e.what());
  }
}

void CheckExportPaths(const std::string& csvPath, const std::string& bmpPath) {
  if (!csvPath.empty()) CheckOutputPath("--csv", csvPath);
  if (!bmpPath.empty()) CheckOutputPath("--bmp", bmpPath);
}

// Always on the offscreen platform: drawing into images needs no display,
// and whatever platform the environment names (one whose display can not be
// opened aborts the process) must not cost the measurement.
PlotText::PlotText() {
  if (QGuiApplication::instance()) return;
  static int argc = 3;
  static char name[] = "brevanto", platform[] = "-platform", offscreen[] = "offscreen";
  static char* argv[] = {name, platform, offscreen, nullptr};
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
  WriteEach({{csvPath, [&] { results.SaveCsv(csvPath); }}, {bmpPath, [&] { SavePlotBitmap(bmpPath, results); }}});
}

}  // namespace brevanto
