#include "cli/CommandLine.h"

#include <unistd.h>

#include <algorithm>
#include <iostream>

#include "cli/CliErrors.h"
#include "cli/CliOptions.h"
#include "cli/CliPrompter.h"
#include "cli/CommandSession.h"
#include "cli/Commands.h"

namespace brevanto {

namespace {

constexpr size_t CommandColumn = 10;

std::string ProgramHelp() {
  std::string help =
      "Usage: brevanto [COMMAND [OPTIONS]]\n"
      "\n"
      "Without a command, starts the desktop program. The commands run the\n"
      "measurements without a window:\n"
      "\n";
  for (const Command& command : CommandTable()) {
    std::string name = command.Name;
    name.resize(std::max(CommandColumn, name.size() + 1), ' ');
    help += "  " + name + command.Summary + "\n";
  }
  return help +
         "\n"
         "brevanto COMMAND --help describes a command and its options.\n"
         "\n"
         "--fast runs a command on the built-in virtual devices (set up by\n"
         "BREVANTO_VIRTUAL) on simulated time, as fast as the machine allows.\n"
         "Exit status: 0 success, 1 failure while running, 2 wrong option or\n"
         "value, 130 interrupted.\n";
}

std::string CommandHelp(const Command& command) {
  std::string help = command.Help;
  for (const CommandOption& option : command.Options) help += option.Help;
  return help + command.Notes;
}

std::string HelpOf(const std::string& command) {
  return command.empty() ? ProgramHelp() : CommandHelp(*FindCommand(command));
}

std::string CommandPrefix(const std::vector<std::string>& args) {
  if (!args.empty() && FindCommand(args[0])) return "brevanto " + args[0] + ": ";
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
  // Outlives the catches below: a failure is told before the command's
  // devices close.
  CliIo io{out, err, errIsTerminal};
  try {
    const CliOptions options = ParseCommandLine(args);
    if (options.Help || options.Command.empty()) {
      out << HelpOf(options.Command);
      return ExitSuccess;
    }
    io.Json = options.Json;
    const int status = FindCommand(options.Command)->Run(options, io);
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
