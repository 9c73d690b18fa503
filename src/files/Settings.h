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
};

// A speed of sound as the program keeps it (single precision), when it is
// one it can compute with: finite, above 0 and at most 100000 m/s once
// converted. The speed box, the settings reader and the command line all
// take a speed through this.
std::optional<float> SoundSpeedFrom(double metresPerSecond);
inline constexpr const char* SoundSpeedRange = "above 0 and at most 100000 m/s";

// Once at start-up. Missing values, and a missing or unreadable file, keep
// the defaults (ColorScheme 1, SoundSpeed 340). Values are read in the order
// above; a value that does not hold its type is reported through `prompter`
// and it and the ones after it keep their defaults. The speed is rounded to
// a whole number, halves to the even neighbour; one outside SoundSpeedFrom's
// range is reported as a value of the wrong type.
void ReadSettings(StoredSettings& s, Prompter& prompter);

// At close: all three values, whether changed or not. A file that can not
// be written is reported; closing goes on.
void WriteSettings(const StoredSettings& s, Prompter& prompter);

}  // namespace brevanto
