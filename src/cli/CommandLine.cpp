/*
 * Parses the arguments, prints the program's or a command's help, or runs the named command with a
 * CliIo over the given streams. Each exception kind becomes an exit status: usage errors 2,
 * interruptions 130, any other failure 1. The argc/argv form ignores SIGPIPE and calls the stream
 * form. After a success it checks that standard output was really written, and turns a late write
 * error into a failure.
 */
#include "cli/CommandLine.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "app/WindowOptions.h"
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
    // Pads the name to the summary column with at least one blank after it: "sweep" becomes 10
    // characters, a 12-character name becomes 13.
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
         "value, 130 interrupted.\n"
         "\n" +
         WindowOptionsHelp;
}

std::string CommandHelp(const Command& command) {
  std::string help = command.Help;
  for (const CommandOption& option : command.Options) help += option.Help;
  return help + command.Notes;
}

std::string HelpOf(const std::string& command) {
  // An empty command means the program's help; otherwise FindCommand's result is dereferenced, so
  // the name must be one it finds.
  return command.empty() ? ProgramHelp() : CommandHelp(*FindCommand(command));
}

std::string CommandPrefix(const std::vector<std::string>& args) {
  // The prefix names the command only when the first word is a known command; an unknown word gets
  // the plain program prefix.
  if (!args.empty() && FindCommand(args[0])) return "brevanto " + args[0] + ": ";
  return "brevanto: ";
}

// Everything printed reaches standard output, or the reason it did not
// (0 when it did).
int FlushStandardOutput() {
  // Cleared so that a nonzero errno afterwards comes from this flush; when the stream fails
  // without setting it, EIO is reported instead.
  errno = 0;
  std::cout.flush();
  const bool failed = std::fflush(stdout) != 0 || std::ferror(stdout) || !std::cout;
  return failed ? (errno != 0 ? errno : EIO) : 0;
}

}  // namespace

int RunCommandLine(int argc, char** argv) {
  // No arguments: -1 tells main() to start the desktop program.
  if (argc < 2) return -1;
  // A reader that went away (a closed pipe) is a write error to report,
  // not a silent end.
  signal(SIGPIPE, SIG_IGN);
  const std::vector<std::string> args(argv + 1, argv + argc);
  const int status = RunCommandLine(args, std::cout, std::cerr, isatty(STDERR_FILENO) == 1);
  // A failure the command told already needs no second line.
  if (const int err = status == ExitSuccess ? FlushStandardOutput() : 0; err != 0) {
    std::cerr << CommandPrefix(args) << "can not write to standard output: " << std::strerror(err) << '\n';
    // A write failure turns the command's success into a failure status.
    return ExitFailure;
  }
  return status;
}

int RunCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, bool errIsTerminal) {
  const std::string prefix = CommandPrefix(args);
  // Outlives the catches below: a failure is told before the command's
  // devices close.
  CliIo io{out, err, errIsTerminal};
  try {
    const CliOptions options = ParseCommandLine(args);
    // Help is printed before any note or device: with --help, or with no command at all, the run
    // ends with success.
    if (options.Help || options.Command.empty()) {
      out << HelpOf(options.Command);
      return ExitSuccess;
    }
    for (const std::string& note : options.Notes) err << prefix << note << '\n';
    io.Json = options.Json;
    const int status = FindCommand(options.Command)->Run(options, io);
    // A failed flush after the command is thrown as RunError, so it reaches the last catch and
    // gives a failure status.
    if (!out.flush()) throw RunError(std::string("can not write to standard output: ") + std::strerror(errno));
    return status;
  } catch (const UsageError& e) {
    // Folded to one line so that each error is exactly one line on the error stream.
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
