#pragma once
// The three values kept between runs, in Qt's per-user settings of
// organization "Mireldon", application "Brevanto" (on Linux the file
// Mireldon/Brevanto.conf in the XDG config folder): "Output Folder"
// (text), "Color" (32-bit integer) and "Sound Speed" (double).

#include "engine/Prompter.h"
#include "engine/SignalState.h"

namespace brevanto {

// Once at start-up. Missing values, and a missing or unreadable file, keep
// the defaults (ColorScheme 1, SoundSpeed 340). Values are read in the order
// above; a value that does not hold its type is reported through `prompter`
// and it and the ones after it keep their defaults. The speed is rounded to
// a whole number, halves to the even neighbour.
void ReadSettings(SignalState& s, Prompter& prompter);

// At close: all three values, whether changed or not. A file that can not
// be written is reported; closing goes on.
void WriteSettings(const SignalState& s, Prompter& prompter);

}  // namespace brevanto
