#pragma once
// The options that say which unit was tested and where its run is kept
// (report and sweep), and keeping the run once measured: in the store, or,
// with a server that can not be reached, in the station's own store until
// it can be sent.

#include <optional>
#include <string>
#include <vector>

#include "cli/CliOptions.h"
#include "store/RunRecord.h"
#include "store/StoreTarget.h"

namespace brevanto {

struct CliIo;

// --serial, --operator, --lot and --station.
std::vector<CommandOption> TraceOptions();
// --store [URL]: the value is optional, so "--store --fast" keeps the run
// in the default store.
CommandOption StoreOption(const std::string& help);

// What the options say of the unit, the station being the host name unless
// given.
report::Traceability TraceOf(const CliOptions& options);
// "serial A1" ... lines for the text output, one for each field given, when
// any traceability option was given; "" otherwise, so that a plain run
// prints what it always printed.
std::string TraceLines(const CliOptions& options, const report::Traceability& trace);

// The store --store names, or BREVANTO_STORE's, or the local file. A URL
// that can not be one is a UsageError. A password given on the command line
// is warned of: other users of the machine can read it there.
store::StoreTarget StoreNamed(const CliOptions& options, CliIo& io);
// The same for a command that keeps its run, none without --store. An
// SQLite store is opened here, so a store that can not be written fails
// before a measurement is spent.
std::optional<store::StoreTarget> StoreTargetOf(const CliOptions& options, CliIo& io);

// Keeps the run at `target` and says on io.Err what happened when anything
// but plain success did. False, with the reason told, when the run could
// be kept nowhere.
bool StoreRun(const store::StoreTarget& target, const store::RunRecord& run, CliIo& io);

}  // namespace brevanto
