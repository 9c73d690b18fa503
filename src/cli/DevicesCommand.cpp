#include "cli/CommandSession.h"
#include "cli/Commands.h"

namespace brevanto {

namespace {

// One device a line, tab-separated so names with blanks stay one field:
// kind, index (as --playback and --recording take it), name, whether it
// does 44.1 kHz stereo 16-bit, and the ALSA PCM name ("-" for a virtual
// device).
void ListDevices(std::ostream& out, const char* kind, const std::array<DeviceCaps, CapsRecords>& caps, int count) {
  for (int d = 0; d < ListedDeviceCount(count); ++d) {
    const DeviceCaps& c = caps[d + 1];
    out << kind << '\t' << d << '\t' << c.ProductName << '\t' << (c.Formats >= Format44Stereo16 ? "yes" : "no") << '\t'
        << (c.Pcm.empty() ? "-" : c.Pcm) << '\n';
  }
}

int RunDevices(const CliOptions& options, CliIo& io) {
  CommandSession& session = io.Session(options.Fast);
  // On standard error, before the list: a sound server that can not be
  // reached, or a device that does not answer (listed with "no").
  session.TellListingProblems();
  Engine& engine = session.GetEngine();
  auto lock = engine.Lock();
  const SignalState& s = engine.State();
  if (s.OutDeviceCount == 0 && s.InDeviceCount == 0) {
    // Only BREVANTO_AUDIO=alsa leaves out the virtual devices.
    session.GetWorkbench().GetPrompter().Message(
        "no device found; the built-in virtual devices are listed unless BREVANTO_AUDIO is alsa");
  }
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
          "and --recording take it), name, yes or no for 44.1 kHz stereo 16-bit,\n"
          "and the ALSA PCM name (- for a virtual device). A sound server that can\n"
          "not be reached, or a device that does not answer, is named on standard\n"
          "error; a device that does not answer keeps its place, with no.\n"
          "\n",
      .Options = {FastOption("  --fast   list the built-in virtual devices that --fast commands use\n")},
      .Run = RunDevices,
  };
}

}  // namespace brevanto
