#include <nlohmann/json.hpp>

#include "cli/CommandSession.h"
#include "cli/Commands.h"

namespace brevanto {

namespace {

template <typename T>
std::string CommaList(const std::vector<T>& items, std::string (*text)(const T&)) {
  std::string all;
  for (const T& item : items) all += (all.empty() ? "" : ",") + text(item);
  return all.empty() ? "-" : all;
}

std::string Number(const uint32_t& n) { return std::to_string(n); }
// "1-8,10": a card's counts are one run or a few.
std::string Runs(const std::vector<int>& counts) {
  std::string runs = ChannelRuns(counts);
  std::erase(runs, ' ');
  return runs;
}
std::string Name(const SampleFormat& f) { return std::string(SampleFormatName(f)); }

// One device a line, tab-separated so names with blanks stay one field:
// kind, index (as --playback and --recording take it), name, whether it
// does 44.1 kHz stereo 16-bit, the ALSA PCM name ("-" for a virtual
// device), then what measurement streams may open it at: rates, formats
// and channel counts (each comma-separated, counts in runs such as 1-8, "-" when it did not answer),
// and "exact", or "converts" for a plugin or sound server that may convert
// behind them.
void ListDevices(const char* kind, const std::array<DeviceCaps, CapsRecords>& caps, int count, std::string& text,
                 nlohmann::json& devices) {
  for (int d = 0; d < ListedDeviceCount(count); ++d) {
    const DeviceCaps& c = caps[d + 1];
    const bool cdFormat = c.Formats >= Format44Stereo16;
    text += std::string(kind) + '\t' + std::to_string(d) + '\t' + c.ProductName + '\t' + (cdFormat ? "yes" : "no") +
            '\t' + (c.Pcm.empty() ? "-" : c.Pcm) + '\t' + CommaList(c.Takes.Rates, Number) + '\t' +
            CommaList(c.Takes.Formats, Name) + '\t' + (c.Takes.Channels.empty() ? "-" : Runs(c.Takes.Channels)) + '\t' +
            (c.Takes.Converts ? "converts" : "exact") + '\n';
    nlohmann::json formats = nlohmann::json::array();
    for (SampleFormat f : c.Takes.Formats) formats.push_back(SampleFormatName(f));
    devices.push_back({{"kind", kind},
                       {"index", d},
                       {"name", c.ProductName},
                       {"pcm", c.Pcm.empty() ? nlohmann::json() : nlohmann::json(c.Pcm)},
                       {"stereo_16bit_44100", cdFormat},
                       {"answering", c.Answering},
                       {"rates", c.Takes.Rates},
                       {"formats", formats},
                       {"channels", c.Takes.Channels},
                       {"converts", c.Takes.Converts}});
  }
}

int RunDevices(const CliOptions& options, CliIo& io) {
  CommandSession& session = io.Session(options.Fast);
  // On standard error, before the list: a sound server that can not be
  // reached, or a device that does not answer (listed with "no").
  session.TellListingProblems();
  Workbench& workbench = session.GetWorkbench();
  const PlaybackDevices& out = workbench.Out().Devices();
  const RecordingDevices& in = workbench.In().Devices();
  if (out.OutDeviceCount == 0 && in.InDeviceCount == 0) {
    // Only BREVANTO_AUDIO=alsa leaves out the virtual devices.
    session.GetWorkbench().GetPrompter().Message(
        "no device found; the built-in virtual devices are listed unless BREVANTO_AUDIO is alsa");
  }
  std::string text;
  nlohmann::json devices = nlohmann::json::array();
  ListDevices("playback", out.OutCaps, out.OutDeviceCount, text, devices);
  ListDevices("recording", in.InCaps, in.InDeviceCount, text, devices);
  io.PrintResult({{"devices", devices}}, text);
  return 0;
}

}  // namespace

Command DevicesCommand() {
  return {
      .Name = "devices",
      .Summary = "list the playback and recording devices",
      .Help =
          "Usage: brevanto devices [--fast] [--json]\n"
          "\n"
          "Lists the playback and then the recording devices, one a line, with\n"
          "tab-separated fields: kind (playback or recording), index (as --playback\n"
          "and --recording take it), name, yes or no for 44.1 kHz stereo 16-bit,\n"
          "the ALSA PCM name (- for a virtual device), then the rates, formats (s16,\n"
          "s24, s32, f32) and channel counts --rate, --format and the channel options\n"
          "may ask for, asked of the device without conversion, and exact, or converts\n"
          "for a plugin or sound server that may still convert behind them.\n"
          "--playback and --recording take the index, the name or the PCM name. A sound server that can not be\n"
          "reached, or a device that does not answer, is named on standard error; a\n"
          "device that does not answer keeps its place, with no.\n"
          "\n",
      .Options = {FastOption("  --fast          list the built-in virtual devices that --fast commands use\n"),
                  JsonOption()},
      .Run = RunDevices,
  };
}

}  // namespace brevanto
