#pragma once
// The sample format the sound card report plays its stimulus and records
// the loop at. The report was made at 16-bit 44.1 kHz alone, and that stays
// its default: its reports compare with those made before.

#include <string>

namespace brevanto::report {

constexpr int ReportRate = 44100;

// The rates the report generates and analyses at.
constexpr int LowestRate = 8000;
constexpr int HighestRate = 384000;

// The sample format the stimulus is played and the capture recorded at.
// Integer formats are 16, 24 or 32 bits; a float one is 32-bit IEEE.
struct Format {
  int Rate = ReportRate;
  int Bits = 16;
  bool Float = false;
  bool operator==(const Format&) const = default;
  // "44100 Hz, 16-bit", "96000 Hz, 24-bit", "192000 Hz, 32-bit float".
  std::string Text() const;
  // As the command line and the files name it: "s16", "s24", "s32", "f32".
  std::string Name() const;
};
// Throws std::invalid_argument for a rate outside LowestRate..HighestRate or
// bits the report cannot make.
void CheckFormat(const Format& format);
}  // namespace brevanto::report
