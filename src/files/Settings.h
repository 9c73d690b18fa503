#pragma once
// The three values kept between runs, in Qt's per-user settings of
// organization "Mireldon", application "Brevanto" (on Linux the file
// Mireldon/Brevanto.conf in the XDG config folder): "Output Folder"
// (text), "Color" (32-bit integer) and "Sound Speed" (double).

#include <cstdint>
#include <optional>
#include <string>

#include "engine/Prompter.h"

namespace brevanto {

// The values kept between runs, as read and as written. While the program
// runs, the output folder lives with the recorder, the colour scheme with
// the display settings and the speed of sound here (Workbench).
struct StoredSettings {
  std::string OutputFolder;
  int32_t ColorScheme = 0;
  float SoundSpeed = 0;
  // The stored output folder while OutputFolder stands in for it because
  // it was missing at start-up (an unplugged disk): the one written back.
  std::string MissingOutputFolder;
  // Why the settings file could not be used when it was read; it is then
  // left as it is at close.
  std::string SettingsFileProblem;
};

// A speed of sound as the program keeps it (single precision), when it is
// one it can compute with: finite, above 0 and at most 100000 m/s once
// converted. The speed box, the settings reader and the command line all
// take a speed through this.
std::optional<float> SoundSpeedFrom(double metresPerSecond);
inline constexpr const char* SoundSpeedRange = "above 0 and at most 100000 m/s";

// Once at start-up. Missing values, and a missing file, keep the defaults
// (ColorScheme 1, SoundSpeed 340). Only a regular text file of at most
// 64 kB that Qt can read is used; any other is reported through `prompter`,
// noted in SettingsFileProblem and left alone, and the defaults hold.
// Values are read in the order above; a value that does not hold its type
// is reported and it and the ones after it keep their defaults. A speed in
// SoundSpeedFrom's range is rounded to a whole number, halves to the even
// neighbour, when that keeps it in range; one outside is reported as a
// value of the wrong type.
void ReadSettings(StoredSettings& s, Prompter& prompter);

// Why the settings file can not be read or replaced now, as
// SettingsFileProblem says it; empty when it can, or when there is none yet.
// Whoever keeps values of its own in the file asks this first.
std::string CurrentSettingsFileProblem();

// At close: all three values, whether changed or not; the output folder is
// MissingOutputFolder while one is noted. A file that can not be written,
// or that was not used when read, is reported and kept as it is; closing
// goes on.
void WriteSettings(const StoredSettings& s, Prompter& prompter);

}  // namespace brevanto
