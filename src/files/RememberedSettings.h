#pragma once
// What the main window remembers between runs besides the three stored
// values of Settings.h: the generator (mode, both frequencies, volume), the
// devices chosen (by name), each panel's switches and scales, the level
// unit, and where the window stood. Kept in the same settings file under the
// group "Remembered"; the three values are not touched.
//
// Every value is optional: one missing, of the wrong type or out of its range
// (a file edited by hand, an older program) is left out and the window keeps
// its start-up value for it. Reading never asks anything of the user.

#include <array>
#include <optional>
#include <string>

#include "engine/Prompter.h"
#include "engine/SignalParts.h"

namespace brevanto {

struct RememberedPanel {
  std::optional<bool> Split, Log;
  // Track-bar positions, 1 the first; checked against each bar's range by
  // whoever applies them.
  std::optional<int> TimeScale, WaveAmp, FreqSpan, SpecAmp;
  bool operator==(const RememberedPanel&) const = default;
};

struct WindowPlace {
  int X = 0, Y = 0, Width = 0, Height = 0;
  bool operator==(const WindowPlace&) const = default;
};

struct RememberedSettings {
  std::optional<GeneratorMode> Mode;             // Sine, Noise or Pulses
  std::optional<double> Frequency1, Frequency2;  // Hz, 0..MostFrequencyHz
  std::optional<int> Volume;                     // the volume bar, 0..65535
  std::optional<std::string> PlaybackDevice, RecordingDevice1, RecordingDevice2;
  std::array<RememberedPanel, 2> Panels;  // panels 1 and 2
  std::optional<bool> LevelInDb;
  std::optional<std::string> AnalyserWindow;  // a window function's name
  std::optional<int> AnalyserSize;            // points of the live analyser's transform
  std::optional<WindowPlace> MainWindow;      // its frame's top-left and its size
  bool operator==(const RememberedSettings&) const = default;
};

// The highest frequency kept: the generator's range at 44.1 kHz.
constexpr double MostFrequencyHz = 22050;

RememberedSettings ReadRememberedSettings();

// Replaces what is remembered. Nothing is written to a settings file the
// program could not read (CurrentSettingsFileProblem): it stays as it is.
// A file that can not be written is reported through `prompter`.
void WriteRememberedSettings(const RememberedSettings& r, Prompter& prompter);

}  // namespace brevanto
