#pragma once
// The folder that receives the recordings.

#include <string>

#include "engine/SignalState.h"

namespace brevanto {

// The user's music folder as the desktop names it (XDG_MUSIC_DIR, else
// ~/Music); it may not exist yet.
std::string MusicFolderPath();

// At start-up: an OutputFolder that is not an existing folder is replaced by
// the music folder, created if missing; the folder is made absolute and
// PrevOutputFolder := OutputFolder. Throws FileError("Can not create " +
// path) when the music folder can not be created; the caller reports it and
// carries on.
void CheckOutputFolder(SignalState& s);

// Makes OutputFolder the process's working folder, so that a file dialog,
// which opens in the working folder, offers the output folder first. A
// folder that can not be entered is left alone: recordings are made by
// full path and report their own errors.
void EnterOutputFolder(const SignalState& s);

}  // namespace brevanto
