#include "cli/CliPrompter.h"
#include "cli/CommandSession.h"
#include "cli/Commands.h"

namespace brevanto {

namespace {

// One device a line, tab-separated so names with blanks stay one field:
// kind, index (as --playback and --recording take it), name, and whether it
// does 44.1 kHz stereo 16-bit.
void ListDevices(std::ostream& out, const char* kind, const std::array<DeviceCaps, CapsRecords>& caps, int count) {
  for (int d = 0; d < ListedDeviceCount(count); ++d) {
    const DeviceCaps& c = caps[d + 1];
    out << kind << '\t' << d << '\t' << c.ProductName << '\t' << (c.Formats >= Format44Stereo16 ? "yes" : "no") << '\n';
  }
}

int RunDevices(const CliOptions& options, CliIo& io) {
  CliPrompter prompter(io.Err);
  CommandSession session(options.Fast, prompter);
  Engine& engine = session.GetEngine();
  auto lock = engine.Lock();
  const SignalState& s = engine.State();
  ListDevices(io.Out, "playback", s.OutCaps, s.OutDeviceCount);
  ListDevices(io.Out, "recording", s.InCaps, s.InDeviceCount);
  return 0;
}

}  // namespace

Command DevicesCommand() {
  return {
      .Name = "devices",
      .Summary = "list the playback and recording devices",
      .Help =
          "Usage: brevanto devices [--fast]\n"
          "\n"
          "Lists the playback and then the recording devices, one a line, with\n"
          "tab-separated fields: kind (playback or recording), index (as --playback\n"
          "and --recording take it), name, and yes or no for 44.1 kHz stereo 16-bit.\n"
          "\n",
      .Options = {FastOption("  --fast   list the built-in virtual devices that --fast commands use\n")},
      .Run = RunDevices,
  };
}

}  // namespace brevanto
