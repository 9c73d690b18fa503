/*
 * Turns argv words into CliOptions through the command table. The first word may ask for help, the
 * next must name a command, and each of its options then gets its default. Words after it fill the
 * command's operands first; the rest are matched to that command's options, whose Set callbacks
 * check each value and throw UsageError for a malformed one. After reading, the command's own
 * check runs, and then a check that no two outputs share a file. The shared option builders here
 * return CommandOption entries that the command definitions combine.
 */
#include "cli/CliOptions.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>

#include "cli/CliErrors.h"
#include "cli/Commands.h"
#include "files/OutputFile.h"
#include "files/StartFolder.h"
#include "measure/DecimalText.h"
#include "report/ReportRecord.h"
#include "store/StationModel.h"

namespace brevanto {

namespace {

// 24 hours, the longest --seconds accepted.
constexpr double MaxSeconds = 24 * 3600.0;
// Half of the 44100 Hz sample rate.
constexpr double NyquistHz = 22050.0;

// Only the device lists tell whether a device of that index or name
// exists; what can never name one is refused here. A value that starts
// with "-" is most likely the next option, its own value forgotten; a blank
// one is a part of every name with a blank in it.
std::string DeviceValue(const std::string& option, const std::string& value) {
  // An empty value is caught by the first test, so front() is only reached on a value with at
  // least one character.
  if (value.find_first_not_of(" \t\n\r\f\v") == std::string::npos || value.front() == '-') {
    WrongValue(option, value,
               "not a device (give its index, its name or its ALSA PCM name as 'brevanto devices' lists them)");
  }
  return value;
}

// Parses one part but names the whole value in the error. The negated range test also refuses a
// NaN.
float Frequency(const std::string& option, const std::string& whole, const std::string& part) {
  const std::optional<double> hz = ParseDecimalText(part, ".");
  if (!hz) WrongValue(option, whole, "'" + part + "' is not a number");
  // Above half the sample rate the generator would play an alias, not the tone asked for.
  if (!(*hz >= 0 && *hz <= NyquistHz)) WrongValue(option, whole, "frequencies must lie from 0 to 22050 Hz");
  return static_cast<float>(*hz);
}

// One number sets both channels ("1000" gives 1000,1000); with a comma the text on each side is
// parsed on its own ("10,20" gives 10 and 20).
Frequencies FrequencyPair(const std::string& option, const std::string& value) {
  const size_t comma = value.find(',');
  if (comma == std::string::npos) {
    const float both = Frequency(option, value, value);
    return {both, both};
  }
  return {Frequency(option, value, value.substr(0, comma)), Frequency(option, value, value.substr(comma + 1))};
}

// The map is built on first use and shared by later calls.
GeneratorMode Mode(const std::string& option, const std::string& value) {
  static const std::map<std::string, GeneratorMode> modes = {
      {"sine", GeneratorMode::Sine}, {"noise", GeneratorMode::Noise}, {"pulses", GeneratorMode::Pulses}};
  const auto mode = modes.find(value);
  if (mode == modes.end()) WrongValue(option, value, "must be sine, noise or pulses");
  return mode->second;
}

bool IsHelp(const std::string& word) { return word == "--help" || word == "-h"; }

// "-" alone stands for standard output; anything else that starts with "-"
// is meant as an option.
bool IsOptionWord(const std::string& word) { return word.size() > 1 && word.front() == '-'; }

const CommandOption* FindOption(const Command& command, const std::string& name) {
  for (const CommandOption& option : command.Options) {
    if (option.Name == name) return &option;
  }
  return nullptr;
}

// Lets OptionOf tell an option of another command from one that no command knows.
bool AnyCommandTakes(const std::string& name) {
  return std::any_of(CommandTable().begin(), CommandTable().end(),
                     [&name](const Command& c) { return FindOption(c, name) != nullptr; });
}

// The option a word names, or a UsageError saying why there is none.
const CommandOption& OptionOf(const Command& command, const std::string& word, const std::string& name) {
  // A word not starting with "-" only arrives here once the operands are full, so it is reported
  // as an unexpected argument.
  if (const CommandOption* option = FindOption(command, name)) return *option;
  if (AnyCommandTakes(name)) throw UsageError("option " + name + " does not apply to '" + command.Name + "'");
  throw UsageError(word.rfind("-", 0) == 0 ? "unknown option '" + name + "'" : "unexpected argument '" + word + "'");
}

// Words starting with "-" are refused here, before the command lookup.
const Command& CommandOf(const std::string& word) {
  if (word.rfind("-", 0) == 0) {
    throw UsageError("'" + word + "' must follow a command (brevanto --help lists the commands)");
  }
  const Command* command = FindCommand(word);
  if (!command) throw UsageError("unknown command '" + word + "' (brevanto --help lists the commands)");
  return *command;
}

// The options after the command, in `args` from `i` on.
void ReadOptions(const Command& command, const std::vector<std::string>& args, size_t i, CliOptions& o) {
  for (; i < args.size(); ++i) {
    const std::string& word = args[i];
    if (!IsOptionWord(word) && o.Operands.size() < command.Operands) {
      o.Operands.push_back(word);
      continue;
    }
    // With no '=', npos makes the name the whole word.
    const size_t eq = word.find('=');
    const std::string name = word.substr(0, eq);
    const CommandOption& option = OptionOf(command, word, name);
    std::string value;
    // An option with SetOldValue and no TakesValue takes a value in either spelling: attached with
    // '=' or as the next non-option word, both going to SetOldValue; standing alone it goes to Set
    // with an empty value.
    if (option.SetOldValue && !option.TakesValue) {
      if (eq != std::string::npos) {
        option.SetOldValue(o, name, word.substr(eq + 1));
      } else if (i + 1 < args.size() && !IsOptionWord(args[i + 1])) {
        option.SetOldValue(o, name, args[++i]);
      } else {
        option.Set(o, name, value);
      }
      continue;
    }
    // '=' on an option that takes no value is refused. An optional value takes the next word only
    // if it is "-" or does not start with "-". A required value takes the next word whatever it
    // is, so "--seconds -5" hands "-5" to the checks, which refuse it.
    if (eq != std::string::npos) {
      if (!option.TakesValue) throw UsageError("option " + name + " takes no value");
      value = word.substr(eq + 1);
    } else if (option.TakesValue && option.ValueOptional) {
      // "-" alone is a value (standard output), never an option.
      if (i + 1 < args.size() && (args[i + 1] == "-" || args[i + 1].rfind("-", 0) != 0)) value = args[++i];
    } else if (option.TakesValue) {
      if (i + 1 >= args.size()) throw UsageError("option " + name + " needs a value");
      value = args[++i];
    }
    option.Set(o, name, value);
  }
}

// Equal text always matches. "-" matches only itself, since the second test returns false whenever
// one side is "-". Otherwise weakly_canonical resolves the paths, so "./a.csv" and "a.csv" match.
// A resolution error counts as different files.
bool SameFile(const std::string& a, const std::string& b) {
  if (a == b) return true;
  if (a == StandardOutputPath || b == StandardOutputPath) return false;
  std::error_code error;
  const std::filesystem::path realA = std::filesystem::weakly_canonical(a, error);
  if (error) return false;
  const std::filesystem::path realB = std::filesystem::weakly_canonical(b, error);
  return !error && realA == realB;
}

// Two outputs sent to one place would leave only the last one there, or
// mix them on standard output.
void CheckOutputsApart(const CliOptions& o) {
  const std::pair<const char*, const std::string*> outputs[] = {
      {"--csv", &o.CsvPath}, {"--bmp", &o.BmpPath}, {"--html", &o.HtmlPath}, {"--json-file", &o.JsonPath}};
  for (size_t i = 0; i < std::size(outputs); ++i) {
    for (size_t j = i + 1; j < std::size(outputs); ++j) {
      const std::string& a = *outputs[i].second;
      const std::string& b = *outputs[j].second;
      if (a.empty() || b.empty() || !SameFile(a, b)) continue;
      throw UsageError(std::string(outputs[i].first) + " and " + outputs[j].first + " name the same file " + a +
                       "; give each its own");
    }
  }
  if (o.Json && o.CsvPath == StandardOutputPath) {
    throw UsageError("--json and --csv - would both write to standard output; give --csv a file");
  }
}

}  // namespace

// For example: --volume '150': must lie from 0 to 100.
[[noreturn]] void WrongValue(const std::string& option, const std::string& value, const std::string& why) {
  throw UsageError(option + " '" + value + "': " + why);
}

double NumberValue(const std::string& option, const std::string& value) {
  const std::optional<double> number = ParseDecimalText(value, ".");
  if (!number) WrongValue(option, value, "not a number");
  return *number;
}

// The negated test also refuses a NaN; 86400 itself is allowed, 0 is not.
double SecondsValue(const std::string& option, const std::string& value) {
  const double seconds = NumberValue(option, value);
  if (!(seconds > 0 && seconds <= MaxSeconds)) WrongValue(option, value, "must be above 0 and at most 86400");
  return seconds;
}

// An empty path is the user's mistake (exit 2). A path that can not be resolved here is a
// FileError turned into a RunError (exit 1).
std::string PathValue(const std::string& option, const std::string& value) {
  if (value.empty()) WrongValue(option, value, "an empty path");
  try {
    return ResolveUserPath(value);
  } catch (const FileError& e) {
    // Nothing wrong with what was typed: the run can not use it here.
    throw RunError(option + ": " + e.what());
  }
}

// Joins the groups in the order given, which is the order FindOption searches and the help shows.
std::vector<CommandOption> OptionList(std::initializer_list<std::vector<CommandOption>> groups) {
  std::vector<CommandOption> options;
  for (const std::vector<CommandOption>& group : groups) options.insert(options.end(), group.begin(), group.end());
  return options;
}

// A flag: it takes no value, and its setter ignores the name and value it is given.
CommandOption FastOption(const std::string& help) {
  return {"--fast", help, false, [](CliOptions& o, auto&, auto&) { o.Fast = true; }};
}

CommandOption JsonOption() {
  return {"--json", "  --json          print the result as one JSON object (keys: see brevanto(1))\n", false,
          [](CliOptions& o, auto&, auto&) { o.Json = true; }};
}

// Both device options check only the shape of the value; whether it names a device is settled when
// the bench opens it.
std::vector<CommandOption> DeviceOptions() {
  return {
      {"--playback",
       "  --playback DEV  playback device: its index, its name (or a part of it) or\n"
       "                  its ALSA PCM name, as 'brevanto devices' lists them;\n"
       "                  another ALSA PCM name that opens is taken too (default 0)\n",
       true, [](CliOptions& o, auto& n, auto& v) { o.Playback = DeviceValue(n, v); }},
      {"--recording", "  --recording DEV recording device, chosen as --playback chooses (default 0)\n", true,
       [](CliOptions& o, auto& n, auto& v) { o.Recording = DeviceValue(n, v); }},
      FastOption("  --fast          virtual devices on simulated time\n"),
  };
}

CommandOption VolumeOption() {
  return {"--volume",
          "  --volume P      playback volume in percent on both channels, as the window's\n"
          "                  volume bar sets it (default 100)\n",
          true, [](CliOptions& o, auto& n, auto& v) {
            // 0 and 100 are both allowed.
            const double percent = NumberValue(n, v);
            if (!(percent >= 0 && percent <= 100)) WrongValue(n, v, "must lie from 0 to 100");
            o.VolumePercent = percent;
          }};
}

namespace {

// Up to 2 s, as the slowest loop a measurement takes.
double BufferingMs(const std::string& n, const std::string& v) {
  const double ms = NumberValue(n, v);
  if (!(ms >= 0.1 && ms <= 2000)) WrongValue(n, v, "must lie from 0.1 to 2000 ms");
  return ms;
}

constexpr double DefaultBufferMs = 150, DefaultPeriodMs = 10;

}  // namespace

std::vector<CommandOption> BufferingOptions() {
  return {{"--buffer-ms",
           "  --buffer-ms B   the streams' buffer in ms, exactly, on ALSA devices (default\n"
           "                  about 150; refused naming what the device takes)\n",
           true, [](CliOptions& o, auto& n, auto& v) { o.BufferMs = BufferingMs(n, v); }},
          {"--period-ms", "  --period-ms P   the streams' period in ms (default 10, at most half the buffer)\n", true,
           [](CliOptions& o, auto& n, auto& v) { o.PeriodMs = BufferingMs(n, v); }}};
}

// Without either option nothing is requested. With only --buffer-ms 12 the period becomes min(10,
// 6) = 6, giving 12000 and 6000 after the ×1000 rounding. With only --period-ms 100 the buffer is
// 150, and 200 > 150 is refused. The 1e-9 lets an exact half pass despite rounding.
std::optional<BufferRequest> BufferingOf(const CliOptions& o) {
  if (!o.BufferMs && !o.PeriodMs) return std::nullopt;
  const double buffer = o.BufferMs.value_or(DefaultBufferMs);
  const double period = o.PeriodMs.value_or(std::min(DefaultPeriodMs, buffer / 2));
  if (period * 2 > buffer + 1e-9) {
    throw UsageError("--period-ms " + report::FigureNumber(period) + " is more than half the buffer of " +
                     report::FigureNumber(buffer) + " ms: the streams need two periods at least");
  }
  return BufferRequest{static_cast<unsigned>(std::lround(buffer * 1000)),
                       static_cast<unsigned>(std::lround(period * 1000))};
}

namespace {

// The bounds come from the first and last entries of StandardRates, and any whole number between
// them is taken.
uint32_t RateValue(const std::string& n, const std::string& v) {
  const double hz = NumberValue(n, v);
  if (!(hz >= StandardRates.front() && hz <= StandardRates.back() && hz == std::floor(hz))) {
    WrongValue(n, v, "must be a whole number of Hz from 8000 to 384000");
  }
  return static_cast<uint32_t>(hz);
}

SampleFormat FormatValue(const std::string& n, const std::string& v) {
  const std::optional<SampleFormat> format = ParseSampleFormat(v);
  if (!format) WrongValue(n, v, "must be s16, s24, s32 or f32");
  return *format;
}

// "A,B", 1-based, two different channels.
ChannelPair PairValue(const std::string& n, const std::string& v) {
  const size_t comma = v.find(',');
  const auto channel = [&](const std::string& part) {
    const std::optional<double> c = ParseDecimalText(part, ".");
    if (!c || *c != std::floor(*c) || *c < 1 || *c > MostChannels) {
      WrongValue(n, v, "give two channels A,B from 1 to " + std::to_string(MostChannels));
    }
    return static_cast<int>(*c) - 1;
  };
  if (comma == std::string::npos) WrongValue(n, v, "give two channels A,B (1-based, default 1,2)");
  const ChannelPair pair{channel(v.substr(0, comma)), channel(v.substr(comma + 1))};
  if (pair[0] == pair[1]) WrongValue(n, v, "give two different channels");
  return pair;
}

}  // namespace

// --out-channels is offered only when plays is true, and placed before --in-channels.
std::vector<CommandOption> PairOptions(bool plays) {
  std::vector<CommandOption> options = {
      {"--in-channels",
       "  --in-channels A,B\n                  the recording device's channels, from 1 (default 1,2)\n", true,
       [](CliOptions& o, auto& n, auto& v) { o.InChannels = PairValue(n, v); }},
  };
  if (plays) {
    options.insert(options.begin(),
                   {"--out-channels",
                    "  --out-channels A,B\n                  the playback device's channels, from 1 (default 1,2)\n",
                    true, [](CliOptions& o, auto& n, auto& v) { o.OutChannels = PairValue(n, v); }});
  }
  return options;
}

// Rate and format come first, followed by the channel pair options.
std::vector<CommandOption> FormatOptions(bool plays) {
  std::vector<CommandOption> options = {
      {"--rate",
       "  --rate HZ       sample rate of the streams, exactly as the devices take it\n"
       "                  (8000 to 384000; default 44100)\n",
       true, [](CliOptions& o, auto& n, auto& v) { o.Rate = RateValue(n, v); }},
      {"--format", "  --format F      sample format: s16 (default), s24, s32 or f32\n", true,
       [](CliOptions& o, auto& n, auto& v) { o.Format = FormatValue(n, v); }},
  };
  const std::vector<CommandOption> pairs = PairOptions(plays);
  options.insert(options.end(), pairs.begin(), pairs.end());
  return options;
}

std::vector<CommandOption> GeneratorOptions() {
  return {
      {"--mode", "  --mode M        generator signal: sine (default), noise or pulses\n", true,
       [](CliOptions& o, auto& n, auto& v) { o.Mode = Mode(n, v); }},
      {"--freq",
       "  --freq L,R      sine frequencies of the left and right channel in Hz,\n"
       "                  0 to 22050 (one number sets both; default 10,20)\n",
       true, [](CliOptions& o, auto& n, auto& v) { o.Freq = FrequencyPair(n, v); }},
  };
}

// SetDefault fills Seconds before the words are read, so a command line without --seconds gets
// defaultSeconds.
CommandOption SecondsOption(double defaultSeconds, const std::string& help) {
  return {"--seconds", help, true, [](CliOptions& o, auto& n, auto& v) { o.Seconds = SecondsValue(n, v); },
          [defaultSeconds](CliOptions& o) { o.Seconds = defaultSeconds; }};
}

// "-" is kept as given, meaning standard output; any other value is resolved as a path.
CommandOption CsvOption(const std::string& help) {
  return {"--csv", help, true,
          [](CliOptions& o, auto& n, auto& v) { o.CsvPath = v == StandardOutputPath ? v : PathValue(n, v); }};
}

// Since "-" is refused here, a bitmap only ever goes to a file.
CommandOption BmpOption(const std::string& help) {
  return {"--bmp", help, true, [](CliOptions& o, auto& n, auto& v) {
            if (v == StandardOutputPath) WrongValue(n, v, "a bitmap can not go to standard output; give a file name");
            o.BmpPath = PathValue(n, v);
          }};
}

CommandOption CalibrationOption() {
  return {"--cal",
          "  --cal FILE      the measuring input's calibration file ('frequency dB [phase]'\n"
          "                  lines), taken out of the response\n",
          true, [](CliOptions& o, auto& n, auto& v) { o.CalibrationPath = PathValue(n, v); }};
}

// An empty path means the option was not given. A malformed file's std::invalid_argument becomes a
// UsageError naming the path.
std::optional<report::CalibrationFile> ReadCalibrationOption(const CliOptions& o) {
  if (o.CalibrationPath.empty()) return std::nullopt;
  try {
    return report::ReadCalibration(o.CalibrationPath);
  } catch (const std::invalid_argument& e) {
    throw UsageError("--cal '" + o.CalibrationPath + "': " + e.what());
  }
}

// The same as ReadCalibrationOption, with the message prefixed by "--limits ".
std::optional<store::LimitsFile> ReadLimitsOption(const CliOptions& o) {
  if (o.LimitsPath.empty()) return std::nullopt;
  try {
    return store::ReadLimitsFile(o.LimitsPath);
  } catch (const std::invalid_argument& e) {
    throw UsageError(std::string("--limits ") + e.what());
  }
}

// Ten blocks per second, rounded to the nearest whole block, halves away from zero: 1.25 s gives
// 12.5, so 13 blocks.
long long RecordBlocks(double seconds) { return std::llround(seconds * 10); }

// With no words, or only a help word, the result has no command. An unknown command throws before
// any option is looked at.
CliOptions ParseCommandLine(const std::vector<std::string>& args) {
  CliOptions o;
  size_t i = 0;
  if (i < args.size() && IsHelp(args[i])) {
    o.Help = true;
    ++i;
  }
  if (i >= args.size()) return o;
  const Command& command = CommandOf(args[i++]);
  o.Command = command.Name;
  for (const CommandOption& option : command.Options) {
    if (option.SetDefault) option.SetDefault(o);
  }
  // Help wins over any mistake on the line, so a half-typed line can ask for it.
  if (std::any_of(args.begin() + static_cast<long>(i), args.end(), IsHelp)) o.Help = true;
  if (o.Help) return o;
  ReadOptions(command, args, i, o);
  if (command.CheckOptions) command.CheckOptions(o);
  CheckOutputsApart(o);
  return o;
}

}  // namespace brevanto
