#include "cli/CliOptions.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>

#include "cli/CliErrors.h"
#include "measure/MeasureTexts.h"

namespace brevanto {

namespace {

constexpr double MaxSeconds = 24 * 3600.0;
constexpr double NyquistHz = 22050.0;

[[noreturn]] void Wrong(const std::string& option, const std::string& value, const std::string& why) {
  throw UsageError(option + " '" + value + "': " + why);
}

double Number(const std::string& option, const std::string& value) {
  const std::optional<double> number = ParseDecimalText(value, ".");
  if (!number) Wrong(option, value, "not a number");
  return *number;
}

int DeviceIndex(const std::string& option, const std::string& value) {
  const bool digits = !value.empty() && value.size() <= 4 &&
                      std::all_of(value.begin(), value.end(), [](unsigned char c) { return std::isdigit(c); });
  if (!digits) Wrong(option, value, "not a device index (0, 1, ... as 'brevanto devices' lists them)");
  return std::stoi(value);
}

double Seconds(const std::string& option, const std::string& value) {
  const double seconds = Number(option, value);
  if (!(seconds > 0 && seconds <= MaxSeconds)) Wrong(option, value, "must be above 0 and at most 86400");
  return seconds;
}

float Frequency(const std::string& option, const std::string& whole, const std::string& part) {
  const std::optional<double> hz = ParseDecimalText(part, ".");
  if (!hz) Wrong(option, whole, "'" + part + "' is not a number");
  // Above half the sample rate the generator would play an alias, not the tone asked for.
  if (!(*hz >= 0 && *hz <= NyquistHz)) Wrong(option, whole, "frequencies must lie from 0 to 22050 Hz");
  return static_cast<float>(*hz);
}

Frequencies FrequencyPair(const std::string& option, const std::string& value) {
  const size_t comma = value.find(',');
  if (comma == std::string::npos) {
    const float both = Frequency(option, value, value);
    return {both, both};
  }
  return {Frequency(option, value, value.substr(0, comma)), Frequency(option, value, value.substr(comma + 1))};
}

std::string OutputPath(const std::string& option, const std::string& value) {
  if (value.empty()) Wrong(option, value, "an empty path");
  return std::filesystem::absolute(value).lexically_normal().string();
}

std::string FolderPath(const std::string& option, const std::string& value) {
  std::string folder = OutputPath(option, value);
  // The recorder joins the folder and the file name with a "/".
  if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

using Apply = std::function<void(CliOptions&, const std::string& option, const std::string& value)>;

struct OptionRule {
  bool TakesValue;
  std::vector<std::string> Commands;
  Apply Set;
};

const std::vector<std::string> Measuring = {"sweep", "average", "locate", "record"};

const std::map<std::string, OptionRule>& Rules() {
  static const std::map<std::string, OptionRule> rules = {
      {"--fast", {false, {"devices", "sweep", "average", "locate", "record"},
                  [](CliOptions& o, auto&, auto&) { o.Fast = true; }}},
      {"--playback", {true, Measuring, [](CliOptions& o, auto& n, auto& v) {
                        o.Playback = DeviceIndex(n, v);
                        o.DevicesGiven = true;
                      }}},
      {"--recording", {true, Measuring, [](CliOptions& o, auto& n, auto& v) {
                         o.Recording = DeviceIndex(n, v);
                         o.DevicesGiven = true;
                       }}},
      {"--csv", {true, {"sweep", "average"}, [](CliOptions& o, auto& n, auto& v) { o.CsvPath = OutputPath(n, v); }}},
      {"--bmp", {true, {"sweep", "average"}, [](CliOptions& o, auto& n, auto& v) { o.BmpPath = OutputPath(n, v); }}},
      {"--seconds", {true, {"average", "locate", "record"}, [](CliOptions& o, auto& n, auto& v) {
                       o.Seconds = Seconds(n, v);
                       const double blocks = o.Seconds * 10;
                       if (o.Command == "record" && std::abs(blocks - std::round(blocks)) > 1e-6) {
                         Wrong(n, v, "a recording is made of whole 100 ms blocks (use a multiple of 0.1)");
                       }
                     }}},
      {"--mode", {true, {"average", "record"}, [](CliOptions& o, auto& n, auto& v) {
                    static const std::map<std::string, GeneratorMode> modes = {
                        {"sine", GeneratorMode::Sine},
                        {"noise", GeneratorMode::Noise},
                        {"pulses", GeneratorMode::Pulses}};
                    const auto mode = modes.find(v);
                    if (mode == modes.end()) Wrong(n, v, "must be sine, noise or pulses");
                    o.Mode = mode->second;
                  }}},
      {"--freq", {true, {"average", "record"}, [](CliOptions& o, auto& n, auto& v) { o.Freq = FrequencyPair(n, v); }}},
      {"--speed", {true, {"locate"}, [](CliOptions& o, auto& n, auto& v) {
                     const double speed = Number(n, v);
                     if (!(speed > 0 && speed <= 100000)) Wrong(n, v, "the speed of sound must be above 0 m/s");
                     o.SpeedText = v;
                   }}},
      {"--source", {true, {"record"}, [](CliOptions& o, auto& n, auto& v) {
                      if (v == "generator") o.Source = RecordFrom::Generator;
                      else if (v == "device") o.Source = RecordFrom::Device;
                      else Wrong(n, v, "must be generator or device");
                    }}},
      {"--folder", {true, {"record"}, [](CliOptions& o, auto& n, auto& v) { o.Folder = FolderPath(n, v); }}},
  };
  return rules;
}

double DefaultSeconds(const std::string& command) {
  if (command == "average") return 5;
  if (command == "locate") return 2;
  return 10;
}

void CheckCombination(const CliOptions& o) {
  if (o.Command != "record") return;
  if (o.Source == RecordFrom::Generator && o.DevicesGiven) {
    throw UsageError("--playback and --recording are not used with --source generator");
  }
}

}  // namespace

const std::vector<std::string>& CommandNames() {
  static const std::vector<std::string> names = {"devices", "sweep", "average", "locate", "record"};
  return names;
}

long long RecordBlocks(double seconds) { return std::llround(seconds * 10); }

CliOptions ParseCommandLine(const std::vector<std::string>& args) {
  CliOptions o;
  size_t i = 0;
  if (i < args.size() && (args[i] == "--help" || args[i] == "-h")) {
    o.Help = true;
    ++i;
  }
  if (i < args.size()) {
    const std::string& command = args[i++];
    if (command.rfind("-", 0) == 0) {
      throw UsageError("'" + command + "' must follow a command (brevanto --help lists the commands)");
    }
    if (std::find(CommandNames().begin(), CommandNames().end(), command) == CommandNames().end()) {
      throw UsageError("unknown command '" + command + "' (brevanto --help lists the commands)");
    }
    o.Command = command;
  }
  o.Seconds = DefaultSeconds(o.Command);
  // Help wins over any mistake on the line, so a half-typed line can ask for it.
  if (std::any_of(args.begin() + static_cast<long>(i), args.end(),
                  [](const std::string& a) { return a == "--help" || a == "-h"; })) {
    o.Help = true;
  }
  if (o.Help) return o;
  for (; i < args.size(); ++i) {
    const std::string& word = args[i];
    const size_t eq = word.find('=');
    const std::string name = word.substr(0, eq);
    const auto rule = Rules().find(name);
    if (rule == Rules().end() || o.Command.empty()) {
      throw UsageError(word.rfind("-", 0) == 0 ? "unknown option '" + name + "'"
                                               : "unexpected argument '" + word + "'");
    }
    const OptionRule& r = rule->second;
    if (std::find(r.Commands.begin(), r.Commands.end(), o.Command) == r.Commands.end()) {
      throw UsageError("option " + name + " does not apply to '" + o.Command + "'");
    }
    std::string value;
    if (eq != std::string::npos) {
      if (!r.TakesValue) throw UsageError("option " + name + " takes no value");
      value = word.substr(eq + 1);
    } else if (r.TakesValue) {
      if (i + 1 >= args.size()) throw UsageError("option " + name + " needs a value");
      value = args[++i];
    }
    r.Set(o, name, value);
  }
  CheckCombination(o);
  return o;
}

}  // namespace brevanto
