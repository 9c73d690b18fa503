#pragma once
// The command line's side of the sweep and averaging exports: paths checked
// before a long measurement, every file written even when one fails, and the
// plot drawn into a bitmap in a process that has no window.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QGuiApplication>

#include "measure/MeasureResults.h"

namespace brevanto {

// Fails early, before a long measurement, when `path` could not be written:
// its folder is missing or not writable, its name too long, or it names a
// folder or a file that may not be written.
void CheckOutputPath(const std::string& option, const std::string& path);
// The same for the --csv and --bmp paths a command was given.
void CheckExportPaths(const std::string& csvPath, const std::string& bmpPath);

// The plots draw their text through Qt, which wants a QGuiApplication; this
// makes one on the offscreen platform when the process has none yet, for as
// long as it lives.
class PlotText {
 public:
  PlotText();
  ~PlotText();
  PlotText(const PlotText&) = delete;
  PlotText& operator=(const PlotText&) = delete;

 private:
  std::unique_ptr<QGuiApplication> app_;
};

// One file to write: its path (nothing to do when empty) and the writer.
struct OutputFile {
  std::string Path;
  std::function<void()> Write;
};

// Writes every file even when one fails; then throws RunError naming each
// failure.
void WriteEach(const std::vector<OutputFile>& files);

// Writes the measurement's table to `csvPath` ("-": standard output), then
// its plot to `bmpPath` as the window's bitmap export does, each only when
// its path is given: the table first, as it is what the measurement is
// for. Both are written even when one fails, so a measurement is never lost
// for a plot that could not be saved; then RunError names each failure.
void WriteExports(MeasureResults& results, const std::string& csvPath, const std::string& bmpPath);

}  // namespace brevanto
