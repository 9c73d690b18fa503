#pragma once
// The commands. Each returns its exit status on success and throws
// UsageError, RunError or Interrupted otherwise.

#include <ostream>

#include "cli/CliOptions.h"
#include "engine/Engine.h"

namespace brevanto {

struct CliIo {
  std::ostream& Out;
  std::ostream& Err;
  bool ErrIsTerminal = false;  // only then is a progress bar drawn
};

int RunDevices(const CliOptions& options, CliIo& io);
int RunSweep(const CliOptions& options, CliIo& io);
int RunAverage(const CliOptions& options, CliIo& io);
int RunLocate(const CliOptions& options, CliIo& io);
int RunRecord(const CliOptions& options, CliIo& io);

// The generator as the options ask, before the playback device opens so its
// first blocks already carry that signal. The caller holds the engine lock.
void SetGenerator(SignalState& s, const CliOptions& options);

}  // namespace brevanto
