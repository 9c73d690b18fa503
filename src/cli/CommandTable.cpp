/*
 * Keeps the command records in one list built on first use, and finds a command by its exact,
 * case-sensitive name.
 */
#include <algorithm>

#include "cli/Commands.h"

namespace brevanto {

const std::vector<Command>& CommandTable() {
  static const std::vector<Command> table = {DevicesCommand(),      SweepCommand(),   AveragingCommand(),
                                             LocalizationCommand(), RecordCommand(),  ReportCommand(),
                                             LatencyCommand(),      CompareCommand(), HistoryCommand()};
  return table;
}

const Command* FindCommand(const std::string& name) {
  const auto command =
      std::find_if(CommandTable().begin(), CommandTable().end(), [&name](const Command& c) { return c.Name == name; });
  // The pointer stays valid for the whole run, since the table is a const static built once.
  return command == CommandTable().end() ? nullptr : &*command;
}

}  // namespace brevanto
