/*
 * Writes the sweep and average results as CSV text and bitmaps for the command line, and checks
 * their paths before a run. Each save copies or draws from the engine state under the engine lock,
 * and touches the disk only after releasing it, so the tick does not wait on the file write.
 * WriteEach runs a list of such writers past any failure and reports every failure at once.
 */
#include "cli/TestExports.h"

#include <unistd.h>

#include <QGuiApplication>
#include <cstdlib>
#include <filesystem>

#include "cli/CliErrors.h"
#include "files/AtomicFile.h"
#include "files/CsvExport.h"
#include "graph/BitmapFile.h"
#include "graph/Plots.h"

namespace brevanto {

namespace {

enum class TestPlot { Sweep, Average };

void SaveBitmap(Engine& engine, const std::string& path, TestPlot plot) {
  // Made first so that a QGuiApplication exists before any plot text is drawn.
  const PlotText text;
  Canvas canvas(TestImageWidth, TestImageHeight);
  {
    // As the windows draw: colours of the scheme, their plot frame, and the
    // state read whole under the lock while the tick goes on.
    auto lock = engine.Lock();
    SignalState& s = engine.State();
    GraphState graph;
    ApplyColorScheme(s, graph);
    SetTestPlotFrame(graph);
    if (plot == TestPlot::Sweep) {
      DrawSineSweepLn(canvas, s, graph);
    } else {
      DrawSpecAverLn(canvas, s, graph);
    }
  }
  // Outside the lock, because the canvas already holds the whole plot.
  SaveBitmapFile(canvas, path);
}

}  // namespace

void CheckOutputPath(const std::string& option, const std::string& path) {
  namespace fs = std::filesystem;
  // The error_code overloads make a failing check read as "not a folder" instead of throwing.
  std::error_code error;
  const fs::path target(path);
  if (fs::is_directory(target, error)) throw RunError(option + " " + path + ": is a folder, not a file");
  const fs::path folder = target.parent_path();
  if (!fs::is_directory(folder, error)) throw RunError(option + " " + path + ": the folder does not exist");
  // Creating a file needs both write and search permission on its folder.
  if (::access(folder.c_str(), W_OK | X_OK) != 0) {
    throw RunError(option + " " + path + ": the folder is not writable");
  }
}

void CheckExportPaths(const std::string& csvPath, const std::string& bmpPath) {
  if (!csvPath.empty()) CheckOutputPath("--csv", csvPath);
  if (!bmpPath.empty()) CheckOutputPath("--bmp", bmpPath);
}

void WriteEach(const std::vector<OutputFile>& files) {
  std::string failures;
  for (const OutputFile& file : files) {
    if (file.Path.empty()) continue;
    try {
      file.Write();
    } catch (const std::exception& e) {
      // Messages are joined with "; ", so two failures "a" and "b" give "a; b".
      failures += (failures.empty() ? "" : "; ") + std::string(e.what());
    }
  }
  if (!failures.empty()) throw RunError(failures);
}

PlotText::PlotText() {
  // When the process already has an application, app_ stays empty and that one is used and left
  // alone.
  if (QGuiApplication::instance()) return;
  // No display is needed for drawing into images.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  // Static because Qt keeps referring to argc and argv after construction, so they must outlive
  // the application.
  static int argc = 1;
  static char name[] = "brevanto";
  static char* argv[] = {name, nullptr};
  app_ = std::make_unique<QGuiApplication>(argc, argv);
}

PlotText::~PlotText() = default;

void SaveSweepCsv(Engine& engine, const std::string& path, const FormatSettings& format) {
  std::string text;
  {
    auto lock = engine.Lock();
    text = SweepCsvText(engine.State(), format);
  }
  ReplaceFileContent(path, text);
}

void SaveAverageCsv(Engine& engine, const std::string& path, const FormatSettings& format) {
  std::string text;
  {
    auto lock = engine.Lock();
    const SignalState& s = engine.State();
    text = AverageCsvText(s.AvgSpectra, s.RecDeviceName[2], format);
  }
  ReplaceFileContent(path, text);
}

void SaveSweepBitmap(Engine& engine, const std::string& path) { SaveBitmap(engine, path, TestPlot::Sweep); }

void SaveAverageBitmap(Engine& engine, const std::string& path) { SaveBitmap(engine, path, TestPlot::Average); }

}  // namespace brevanto
