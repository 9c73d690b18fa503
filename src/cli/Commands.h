#pragma once
// The commands: one record each, in the command's own file, and the table
// that lists them, which the parser, the help and the dispatch read. A new
// command is one record, its run function and its line in the table.

#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "audio/DeviceLayerFactory.h"
#include "cli/CliOptions.h"
#include "engine/Engine.h"

namespace brevanto {

class CliPrompter;
class CommandSession;

struct CliIo {
  CliIo(std::ostream& out, std::ostream& err, bool errIsTerminal);
  ~CliIo();
  CliIo(const CliIo&) = delete;
  CliIo& operator=(const CliIo&) = delete;

  // The command's session, started up on the first call with messages on
  // Err. It lives as long as this, so the run's outcome is told before its
  // devices close, which can take seconds when a sound server is stuck.
  CommandSession& Session(bool fast, DeviceSet devices = DeviceSet::Environment);

  // What the command found, on Out: `text` as it is, or with --json
  // `result` as one JSON object on one line. A command that takes --json
  // (JsonOption) prints its result through this.
  void PrintResult(const nlohmann::json& result, const std::string& text);
  // The same with the object's keys in the order they were put in.
  void PrintOrderedResult(const nlohmann::ordered_json& result, const std::string& text);
  // For text output, its first lines: a "# " line for each device of the
  // built-in simulation the run used though the user did not ask for it
  // (CommandSession::SimulatedDevices), so a figure is never taken for a
  // sound card's. Empty otherwise.
  std::string SimulationLines() const;

  std::ostream& Out;
  std::ostream& Err;
  bool ErrIsTerminal = false;  // only then is a progress bar drawn
  bool Json = false;           // --json was given

 private:
  std::unique_ptr<CliPrompter> prompter_;
  std::unique_ptr<CommandSession> session_;
};

struct Command {
  std::string Name;
  std::string Summary;  // its line in 'brevanto --help'
  // 'brevanto NAME --help': the usage and what the command does, then the
  // options' help in the order listed, then the notes.
  std::string Help;
  std::vector<CommandOption> Options;
  std::string Notes{};
  // How many words that are no option the command takes, in order, into
  // CliOptions::Operands (compare's two files); a word beyond them is an
  // error, as for every other command.
  size_t Operands = 0;
  // Checks the options together once each is read; throws UsageError.
  std::function<void(const CliOptions&)> CheckOptions{};
  // Returns the exit status on success and throws UsageError, RunError or
  // Interrupted otherwise.
  int (*Run)(const CliOptions& options, CliIo& io) = nullptr;
};

Command DevicesCommand();
Command SweepCommand();
Command AveragingCommand();
Command LocalizationCommand();
Command RecordCommand();
Command ReportCommand();
Command CompareCommand();
Command HistoryCommand();
Command LatencyCommand();

// A single-precision measurement as a JSON number: its shortest decimal
// form (-3.0103, not -3.010300159454346).
double JsonNumber(float value);

// The commands, in the order the help lists them.
const std::vector<Command>& CommandTable();
// nullptr for a name that is no command.
const Command* FindCommand(const std::string& name);

// The generator as the options ask, before the playback device opens so its
// first blocks already carry that signal. The caller holds the engine lock.
void SetGenerator(GeneratorState& s, const CliOptions& options);
// Silence (a sine of 0 Hz from phase 0) for a command whose own signal
// starts later than the playback device: until then nothing the user did
// not ask for reaches the loudspeakers. The caller holds the engine lock.
void SilenceGenerator(GeneratorState& s);

}  // namespace brevanto
