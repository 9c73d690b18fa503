#pragma once
// File-name texts shared by the recorder, the exports and the MP3 conversion.

#include <optional>
#include <string>

namespace brevanto {

// The part of `path` after its last "/" (all of it when there is none).
std::string FileNameOf(const std::string& path);

// `path` with the part of its file name after the last dot replaced by
// `extension` (which starts with the dot); a file name without a dot gets
// `extension` appended. Dots in folder names do not count.
std::string ChangeExtension(const std::string& path, const std::string& extension);

// Recording numbers run from 1 to MaxRecordNumber.
constexpr int MaxRecordNumber = 100000;

// "001", "042", "999", "1000", "100000": at least three digits.
std::string RecordNumberText(int n);
// folder + "/record" + number text + extension (".wav" or ".mp3").
std::string RecordFilePathFor(const std::string& folder, int n, const std::string& extension);

// The lowest number from `first` on for which neither the WAV nor the MP3
// file exists in `folder`; none when every number up to MaxRecordNumber is
// taken. An MP3 keeps its number taken after its WAV file is deleted.
std::optional<int> NextRecordNumber(const std::string& folder, int first = 1);

}  // namespace brevanto
