#pragma once
// The folder that receives the recordings.

#include <string>

#include "files/Recorder.h"

namespace brevanto {

// The user's music folder as the desktop names it (XDG_MUSIC_DIR, else
// ~/Music); it may not exist yet.
std::string MusicFolderPath();

// At start-up: an OutputFolder that is not an existing folder is replaced by
// the music folder, created if missing, and kept in MissingOutputFolder
// (none stored: nothing kept); the folder is made absolute (a relative one
// counts from the start folder) and PrevOutputFolder := OutputFolder.
// Throws FileError("Can not create " + path) when the music folder can not
// be created; the caller reports it and carries on.
void CheckOutputFolder(RecordFiles& files);

// What the user is told when the stored folder was missing: where
// recordings go instead. Empty when nothing is missing.
std::string MissingFolderNotice(const RecordFiles& files);

}  // namespace brevanto
