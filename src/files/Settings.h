#pragma once
// The three values kept between runs, in Qt's per-user settings of
// organization "Mireldon", application "Brevanto" (on Linux the file
// Mireldon/Brevanto.conf in the XDG config folder): "Output Folder"
// (text), "Color" (32-bit integer) and "Sound Speed" (double).

#include <optional>

#include "engine/Prompter.h"
#include "engine/SignalState.h"

namespace brevanto {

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
void ReadSettings(SignalState& s, Prompter& prompter);

// At close: all three values, whether changed or not; the output folder is
// MissingOutputFolder while one is noted. A file that can not be written,
// or that was not used when read, is reported and kept as it is; closing
// goes on.
void WriteSettings(const SignalState& s, Prompter& prompter);

}  // namespace brevanto
