#pragma once
// The sweep and averaging windows' File menu without the dialogs: the same
// CSV texts and the same plot, drawn as the window draws it and saved as
// the same bitmap, to paths given on the command line.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "files/NumberFormat.h"

class QGuiApplication;

namespace brevanto {

// Fails early, before a long measurement, when `path` could not be written:
// its folder is missing or not writable, or it names a folder.
void CheckOutputPath(const std::string& option, const std::string& path);
// The same for the --csv and --bmp paths a command was given.
void CheckExportPaths(const std::string& csvPath, const std::string& bmpPath);

// The plots draw their text through Qt, which wants a QGuiApplication; this
// makes one on the offscreen platform when the process has none yet.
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

// Writes every file even when one fails, so a measurement is never lost
// for a plot that could not be saved; then throws RunError naming each
// failure.
void WriteEach(const std::vector<OutputFile>& files);

void SaveSweepCsv(Engine& engine, const std::string& path, const FormatSettings& format);
void SaveAverageCsv(Engine& engine, const std::string& path, const FormatSettings& format);
void SaveSweepBitmap(Engine& engine, const std::string& path);
void SaveAverageBitmap(Engine& engine, const std::string& path);

}  // namespace brevanto
