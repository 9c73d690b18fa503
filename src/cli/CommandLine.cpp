#include "cli/CommandLine.h"

#include <unistd.h>

#include <iostream>
#include <map>

#include "cli/CliErrors.h"
#include "cli/CliOptions.h"
#include "cli/CliPrompter.h"
#include "cli/CommandSession.h"
#include "cli/Commands.h"

namespace brevanto {

namespace {

constexpr char ProgramHelp[] =
    "Usage: brevanto [COMMAND [OPTIONS]]\n"
    "\n"
    "Without a command, starts the desktop program. The commands run the\n"
    "measurements without a window:\n"
    "\n"
    "  devices   list the playback and recording devices\n"
    "  sweep     sine sweep frequency response, playback to recording device\n"
    "  average   averaged spectrum of the generator and the recording device\n"
    "  locate    microphone position between two loudspeakers\n"
    "  record    record the generator or a recording device to a WAV file\n"
    "\n"
    "brevanto COMMAND --help describes a command and its options.\n"
    "\n"
    "--fast runs a command on the built-in virtual devices (set up by\n"
    "BREVANTO_VIRTUAL) on simulated time, as fast as the machine allows.\n"
    "Exit status: 0 success, 1 failure while running, 2 wrong option or\n"
    "value, 130 interrupted.\n";

constexpr char DevicesHelp[] =
    "Usage: brevanto devices [--fast]\n"
    "\n"
    "Lists the playback and then the recording devices, one a line, with\n"
    "tab-separated fields: kind (playback or recording), index (as --playback\n"
    "and --recording take it), name, and yes or no for 44.1 kHz stereo 16-bit.\n"
    "\n"
    "  --fast   list the built-in virtual devices that --fast commands use\n";

constexpr char DeviceOptions[] =
    "  --playback N    playback device N as 'brevanto devices' lists it (default 0)\n"
    "  --recording N   recording device N as 'brevanto devices' lists it (default 0)\n"
    "  --fast          virtual devices on simulated time\n";

constexpr char GeneratorOptions[] =
    "  --mode M        generator signal: sine (default), noise or pulses\n"
    "  --freq L,R      sine frequencies of the left and right channel in Hz,\n"
    "                  0 to 22050 (one number sets both; default 10,20)\n";

const std::string SweepHelp = std::string(
    "Usage: brevanto sweep [OPTIONS]\n"
    "\n"
    "Plays a sine stepping from 10 Hz to 20 kHz (280 steps of 500 ms, about\n"
    "140 s) on the playback device and measures the level the recording device\n"
    "hears at each step. Prints 'points N', the number of points measured.\n"
    "\n") + DeviceOptions +
    "  --csv FILE      write the sweep as CSV, as the sweep window saves it\n"
    "  --bmp FILE      write the sweep plot as a Windows bitmap\n";

const std::string AverageHelp = std::string(
    "Usage: brevanto average [OPTIONS]\n"
    "\n"
    "Averages the spectra of the generator and of the recording device for S\n"
    "seconds while the generator plays on the playback device. Prints\n"
    "'count N', the number of spectra averaged.\n"
    "\n") + DeviceOptions +
    "  --seconds S     how long to average (default 5)\n" + GeneratorOptions +
    "  --csv FILE      write the averaged spectra as CSV, as the averaging window saves them\n"
    "  --bmp FILE      write the averaged spectrum plot as a Windows bitmap\n"
    "\n"
    "Noise is played at the playback device's volume as it is set.\n";

const std::string LocateHelp = std::string(
    "Usage: brevanto locate [OPTIONS]\n"
    "\n"
    "Plays a pulse from the left and 20 ms later from the right loudspeaker\n"
    "and measures, with the microphone on the recording device, the\n"
    "difference of their travel times. Prints the last measurement:\n"
    "'dt_ms' the time difference in ms and 'x_cm' the microphone's offset\n"
    "from the midpoint in cm, positive towards the right loudspeaker.\n"
    "\n") + DeviceOptions +
    "  --seconds S     how long to measure (default 2)\n"
    "  --speed C       speed of sound in m/s (default: the stored setting, else 340)\n";

const std::string RecordHelp = std::string(
    "Usage: brevanto record [OPTIONS]\n"
    "\n"
    "Records S seconds (S x 10 blocks of 100 ms) into the next free\n"
    "recordNNN.wav of the folder and prints the file's path.\n"
    "\n"
    "  --source SRC    device (default): the recording device, hearing the\n"
    "                  generator played on the playback device;\n"
    "                  generator: the generator's signal, with no device opened\n") +
    DeviceOptions +
    "  --seconds S     length, a multiple of 0.1 (default 10)\n"
    "  --folder DIR    where to record (default: the program's output folder)\n" +
    GeneratorOptions;

const std::string& HelpOf(const std::string& command) {
  static const std::map<std::string, std::string> help = {
      {"", ProgramHelp},          {"devices", DevicesHelp}, {"sweep", SweepHelp},
      {"average", AverageHelp}, {"locate", LocateHelp},   {"record", RecordHelp}};
  return help.at(command);
}

int RunCommand(const CliOptions& options, CliIo& io) {
  if (options.Command == "devices") return RunDevices(options, io);
  if (options.Command == "sweep") return RunSweep(options, io);
  if (options.Command == "average") return RunAverage(options, io);
  if (options.Command == "locate") return RunLocate(options, io);
  return RunRecord(options, io);
}

std::string CommandPrefix(const std::vector<std::string>& args) {
  for (const std::string& name : CommandNames()) {
    if (!args.empty() && args[0] == name) return "brevanto " + name + ": ";
  }
  return "brevanto: ";
}

}  // namespace

int RunCommandLine(int argc, char** argv) {
  if (argc < 2) return -1;
  const std::vector<std::string> args(argv + 1, argv + argc);
  return RunCommandLine(args, std::cout, std::cerr, isatty(STDERR_FILENO) == 1);
}

int RunCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, bool errIsTerminal) {
  const std::string prefix = CommandPrefix(args);
  try {
    const CliOptions options = ParseCommandLine(args);
    if (options.Help || options.Command.empty()) {
      out << HelpOf(options.Command);
      return ExitSuccess;
    }
    CliIo io{out, err, errIsTerminal};
    const int status = RunCommand(options, io);
    out.flush();
    return status;
  } catch (const UsageError& e) {
    err << prefix << OneLine(e.what()) << '\n';
    return ExitUsage;
  } catch (const Interrupted&) {
    err << prefix << "interrupted\n";
    return ExitInterrupted;
  } catch (const std::exception& e) {
    err << prefix << OneLine(e.what()) << '\n';
    return ExitFailure;
  }
}

}  // namespace brevanto
