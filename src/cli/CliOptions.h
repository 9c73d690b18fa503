#pragma once
// The command line's words: a command, then its options as "--name value"
// or "--name=value". Everything is checked here, before any device opens,
// so a typing mistake costs no measurement.

#include <optional>
#include <string>
#include <vector>

#include "engine/SignalState.h"

namespace brevanto {

enum class RecordFrom { Generator, Device };

struct Frequencies {
  float Left = 0, Right = 0;
};

struct CliOptions {
  std::string Command;  // empty with --help alone
  bool Help = false;
  bool Fast = false;
  int Playback = 0;
  int Recording = 0;
  bool DevicesGiven = false;  // --playback or --recording was named
  double Seconds = 0;         // the command's default unless given
  GeneratorMode Mode = GeneratorMode::Sine;
  std::optional<Frequencies> Freq;
  std::optional<std::string> SpeedText;  // kept as typed; checked to be a speed
  RecordFrom Source = RecordFrom::Device;
  // Made absolute, so they mean what they meant where the user typed them.
  std::string CsvPath, BmpPath, Folder;
};

// The commands, in the order the help lists them.
const std::vector<std::string>& CommandNames();

// `args` without the program name. Throws UsageError naming the wrong word.
CliOptions ParseCommandLine(const std::vector<std::string>& args);

// Blocks in a recording of `seconds` (10 a second).
long long RecordBlocks(double seconds);

}  // namespace brevanto
