#pragma once
// The command line's words: a command, then its options as "--name value"
// or "--name=value". Everything is checked here, before any device opens,
// so a typing mistake costs no measurement. Each command lists the options
// it takes (Commands.h); the ones several commands share are made here.

#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "audio/DeviceLayer.h"
#include "engine/SignalParts.h"
#include "report/CalibrationFile.h"
#include "report/ReportLimits.h"
#include "report/Traceability.h"
#include "store/RunRecord.h"

namespace brevanto {

enum class RecordFrom { Generator, Device };

struct Frequencies {
  float Left = 0, Right = 0;
};

struct CliOptions {
  std::string Command;  // empty with --help alone
  bool Help = false;
  bool Fast = false;
  bool Json = false;  // the result as one JSON object
  // The devices as typed: an index, a name or an ALSA PCM name, found in
  // the device lists when the command opens them.
  std::optional<std::string> Playback, Recording;
  double Seconds = 0;                 // the command's default unless given
  double VolumePercent = 100;         // the playback device's volume on both channels
  std::optional<GeneratorMode> Mode;  // sine unless given
  std::optional<Frequencies> Freq;
  std::optional<std::string> SpeedText;  // kept as typed; checked to be a speed
  RecordFrom Source = RecordFrom::Device;
  // Made absolute, so they mean what they meant where the user typed them.
  std::string CsvPath, BmpPath, Folder;
  // The report's files and its limits; JsonPath "-" is the older form of
  // --json, which printed the file's indented JSON on standard output.
  std::string HtmlPath, JsonPath, LimitsPath;
  // The measuring input's calibration file, read when the command runs, and
  // the RMS volts of a full-scale sine at the input.
  std::string CalibrationPath;
  std::optional<double> FullScaleVolts;
  // The words that are no option, for a command that takes them, as typed.
  std::vector<std::string> Operands;
  // Said on standard error before the command runs: an older form of an
  // option that still works, and what to write instead.
  std::vector<std::string> Notes;
  // Who and what was tested, for the output and the store; history's
  // --serial picks the unit. Traced: one of them was given.
  report::Traceability Trace;
  bool Traced = false;
  // --store: the store as given, "" for the default; none keeps nothing.
  std::optional<std::string> Store;
  // history: which runs (SinceUtc as the store writes times), and --sync.
  std::string SinceUtc;
  bool FailedOnly = false, Sync = false;
  long long Limit = 50;
  // --buffer-ms and --period-ms: the streams' sizes asked of the devices.
  std::optional<double> BufferMs, PeriodMs;
  // latency: how many measurements.
  int Count = 5;
  // --rate, --format, --out-channels, --in-channels: a measurement at a
  // chosen format on its own streams (FormatStreams.h); without them it
  // runs on the tick's 16-bit 44.1 kHz stereo. Pairs are 0-based here.
  std::optional<uint32_t> Rate;
  std::optional<SampleFormat> Format;
  std::optional<ChannelPair> OutChannels, InChannels;

  bool AtChosenFormat() const { return Rate || Format || OutChannels || InChannels; }

  // The first device of each list unless another was named.
  std::string PlaybackDevice() const { return Playback.value_or("0"); }
  std::string RecordingDevice() const { return Recording.value_or("0"); }
};

// One option of a command: its name, its lines in the command's help, and
// how its value is checked and kept. `Set` throws UsageError naming the
// option and the value.
struct CommandOption {
  using Setter = std::function<void(CliOptions&, const std::string& option, const std::string& value)>;

  std::string Name;
  std::string Help;
  bool TakesValue = true;
  Setter Set;
  // The command's default, set before the line is read; none when the
  // default of CliOptions serves.
  std::function<void(CliOptions&)> SetDefault{};
  // An option that was given a value and is now a flag (TakesValue false)
  // keeps its older form for a while: a value given with "=", or a next
  // word that is no option ("-" is none), goes here instead of to Set.
  Setter SetOldValue{};
  // "--name" alone is taken too, with an empty value; the next word is its
  // value unless it is an option.
  bool ValueOptional = false;
};

// A command's options from groups of them, in the order given.
std::vector<CommandOption> OptionList(std::initializer_list<std::vector<CommandOption>> groups);

// The options several commands share, each with its help line.
CommandOption FastOption(const std::string& help);
// --json: the command's result as one JSON object on standard output.
CommandOption JsonOption();
// --playback, --recording and --fast, as the measuring commands list them.
std::vector<CommandOption> DeviceOptions();
// --volume PERCENT: the playback volume the window's volume bar sets.
CommandOption VolumeOption();
// --buffer-ms and --period-ms: the streams' buffering asked of ALSA devices.
std::vector<CommandOption> BufferingOptions();
// What they ask for; nothing when neither was given.
std::optional<BufferRequest> BufferingOf(const CliOptions& o);
// --in-channels, with --out-channels when the command plays.
std::vector<CommandOption> PairOptions(bool plays);
// --rate and --format, then PairOptions.
std::vector<CommandOption> FormatOptions(bool plays);

// --mode and --freq: the generator's signal.
std::vector<CommandOption> GeneratorOptions();
// --seconds, with the command's default.
CommandOption SecondsOption(double defaultSeconds, const std::string& help);
// --csv FILE and --bmp FILE.
CommandOption CsvOption(const std::string& help);
CommandOption BmpOption(const std::string& help);
// --cal FILE: the measuring input's calibration file.
CommandOption CalibrationOption();
// The file --cal named, read and checked before any device opens; nothing
// without --cal. Throws UsageError naming the file and what is wrong in it.
std::optional<report::CalibrationFile> ReadCalibrationOption(const CliOptions& o);
// The file --limits named, read and checked likewise; nothing without it.
std::optional<store::LimitsFile> ReadLimitsOption(const CliOptions& o);

// Checks of the values of a command's own options; each throws UsageError
// naming the option and the value.
[[noreturn]] void WrongValue(const std::string& option, const std::string& value, const std::string& why);
double NumberValue(const std::string& option, const std::string& value);
double SecondsValue(const std::string& option, const std::string& value);
// A path made absolute.
std::string PathValue(const std::string& option, const std::string& value);

// `args` without the program name. Throws UsageError naming the wrong word.
CliOptions ParseCommandLine(const std::vector<std::string>& args);

// Blocks in a recording of `seconds` (10 a second).
long long RecordBlocks(double seconds);

}  // namespace brevanto
