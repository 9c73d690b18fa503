#include <cmath>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "cli/BlockLimit.h"
#include "cli/CliErrors.h"
#include "cli/CommandSession.h"
#include "cli/Commands.h"
#include "files/FileNames.h"
#include "files/OutputFile.h"
#include "files/OutputFolder.h"
#include "files/WavWriter.h"

namespace brevanto {

namespace {

// Beyond the recording's own length: time for the devices to start.
constexpr int64_t StartAllowanceMs = 5000;

// The output folder of the settings as the window settles it at start-up,
// without the window's move into it: a path typed later must still mean
// what it meant. A stored folder that is missing is named before anything
// is recorded in the one that stands in for it.
std::string OutputFolderFromSettings(RecordFiles& files, Prompter& prompter) {
  try {
    CheckOutputFolder(files);
  } catch (const FileError& e) {
    throw RunError(e.what());
  }
  if (const std::string notice = MissingFolderNotice(files); !notice.empty()) prompter.Message(notice);
  return files.OutputFolder;
}

// A folder that does not exist yet is made, as the window makes its
// output folder.
std::string ChosenFolder(RecordFiles& files, const CliOptions& options, Prompter& prompter) {
  if (options.Folder.empty()) return OutputFolderFromSettings(files, prompter);
  std::error_code error;
  if (!std::filesystem::is_directory(options.Folder, error)) {
    std::filesystem::create_directories(options.Folder, error);
    // "Can not", in two words: the message users know from the window.
    if (error) throw RunError("--folder: Can not create " + options.Folder + " (" + error.message() + ")");
  }
  return options.Folder;
}

// With the recording device as the source, the playback device plays only
// when the generator's signal is asked for.
bool Plays(const CliOptions& options) { return options.Source == RecordFrom::Device && (options.Freq || options.Mode); }

// The tick hands its blocks to the limit only while this lives; on the way
// out, however it ends, the tick stops before the limit goes.
class LimitedPorts {
 public:
  LimitedPorts(Workbench& workbench, BlockLimit& limit) : workbench_(workbench) {
    auto lock = workbench_.GetEngine().Lock();
    workbench_.GetEngine().SetPorts({&workbench_.Out(), &workbench_.In(), &limit});
  }
  ~LimitedPorts() {
    workbench_.StopTick();
    auto lock = workbench_.GetEngine().Lock();
    workbench_.GetEngine().SetPorts({&workbench_.Out(), &workbench_.In(), &workbench_.GetRecorder()});
  }
  LimitedPorts(const LimitedPorts&) = delete;
  LimitedPorts& operator=(const LimitedPorts&) = delete;

 private:
  Workbench& workbench_;
};

// The file's layout and the samples it holds for a chosen format: 24-bit
// packed in three bytes, as every editor reads it.
struct FileFormat {
  WavLayout Layout;
  SampleEncoding Encoding;
};

FileFormat FileFormatOf(SampleFormat format, uint32_t rate) {
  switch (format) {
    case SampleFormat::S16:
      return {{rate, 2, 16, 16, false}, SampleEncoding::S16};
    case SampleFormat::S24:
      return {{rate, 2, 24, 24, false}, SampleEncoding::S24Packed};
    case SampleFormat::S32:
      return {{rate, 2, 32, 32, false}, SampleEncoding::S32};
    case SampleFormat::F32:
      return {{rate, 2, 32, 32, true}, SampleEncoding::F32};
  }
  return {{}, SampleEncoding::S16};
}

// The next free recordNNN.wav of the folder, made and opened: never one
// that appeared meanwhile.
std::string OpenNextRecordFile(WavWriter& writer, const std::string& folder, const WavLayout& layout) {
  for (int tries = 0; tries < 100; ++tries) {
    const std::optional<int> n = NextRecordNumber(folder);
    if (!n) throw RunError("every record number in " + folder + " is taken");
    const std::string path = RecordFilePathFor(folder, *n, ".wav");
    if (writer.Open(path, layout)) return path;
    std::error_code error;
    if (!std::filesystem::exists(path, error)) throw RunError(writer.Error());
  }
  throw RunError("can not find a free record number in " + folder);
}

// The recording device alone at the rate, format and channel pair chosen,
// on a capture stream of its own (FormatStreams.h) straight into a WAV file
// of that format; the tick stays idle.
int RunRecordAtFormat(const CliOptions& options, CliIo& io) {
  CommandSession& session = io.Session(options.Fast);
  std::string folder;
  {
    auto lock = session.GetEngine().Lock();
    Recorder& recorder = session.GetWorkbench().GetRecorder();
    folder = ChosenFolder(recorder.Files(), options, session.GetWorkbench().GetPrompter());
  }
  const CommandSession::FoundDevice recording = session.FindRecording(options.RecordingDevice());
  const uint32_t rate = options.Rate.value_or(44100);
  const SampleFormat format = options.Format.value_or(SampleFormat::S16);
  const int64_t frames = std::llround(options.Seconds * rate);
  DuplexPlan plan;
  plan.Format = {rate, format, 2};
  plan.InPair = options.InChannels.value_or(ChannelPair{0, 1});
  plan.CaptureFrames = frames;
  const std::optional<BufferRequest> buffering = BufferingOf(options);
  if (buffering) {
    plan.BufferMicros = buffering->BufferMicros;
    plan.PeriodMicros = buffering->PeriodMicros;
  }
  Workbench& workbench = session.GetWorkbench();
  OpenResult<DuplexRun> opened = workbench.Layer().OpenDuplex(-1, recording.Index, plan);
  CheckOwnStreamsOpened(opened,
                        "record at " + std::to_string(rate) + " Hz " + std::string(SampleFormatName(format)) +
                            ", input channels " + PairText(plan.InPair),
                        "recording device " + recording.Label);
  DuplexRun& stream = *opened.Device;

  const FileFormat file = FileFormatOf(format, rate);
  WavWriter writer;
  const std::string path = OpenNextRecordFile(writer, folder, file.Layout);
  std::vector<uint8_t> bytes;
  StallWatch stall;
  stall.Start(0, workbench.GetClock().NowMicros());
  int64_t written = 0;
  const auto step = [&] {
    stream.Pump();
    const std::vector<float> taken = stream.TakeCaptured();
    bytes.resize(taken.size() * static_cast<size_t>(EncodedBytes(file.Encoding)));
    EncodeSamples(file.Encoding, taken.data(), taken.size(), bytes.data());
    if (!bytes.empty() && !writer.Append(bytes.data(), bytes.size())) throw RunError(writer.Error());
    written += static_cast<int64_t>(taken.size() / 2);
    const DuplexProgress progress = stream.Progress();
    if (progress.Failure) throw RunError(*progress.Failure);
    if (stall.Stalled(static_cast<uint64_t>(written), workbench.GetClock().NowMicros())) {
      throw RunError(StallWatch::Message);
    }
    return written >= frames;
  };
  {
    ProgressBar bar(io.Err, !options.Fast && io.ErrIsTerminal, "record");
    session.Run(std::llround(options.Seconds * 1000) + StartAllowanceMs, {}, step, &bar,
                [&] { return static_cast<double>(written) / static_cast<double>(frames); });
  }
  if (!writer.Close()) throw RunError(writer.Error());
  if (written < frames) {
    throw RunError("the recording stopped after " + std::to_string(written) + " of " + std::to_string(frames) +
                   " frames; " + path + " keeps what was recorded");
  }
  if (stream.Progress().Overruns > 0) {
    io.Err << "warning: the recording device lost audio " << stream.Progress().Overruns
           << " time(s) during the recording (is the machine busy?)\n";
  }
  io.PrintResult({{"path", path},
                  {"blocks", RecordBlocks(options.Seconds)},
                  {"seconds", options.Seconds},
                  {"rate", rate},
                  {"format", SampleFormatName(format)}},
                 path + "\n");
  return 0;
}

int RunRecord(const CliOptions& options, CliIo& io) {
  if (options.AtChosenFormat()) return RunRecordAtFormat(options, io);
  const bool fromDevice = options.Source == RecordFrom::Device;
  // The generator alone needs no device, so it never waits on a sound server.
  CommandSession& session = io.Session(options.Fast, fromDevice ? DeviceSet::Environment : DeviceSet::None);
  Engine& engine = session.GetEngine();
  Recorder& recorder = session.GetWorkbench().GetRecorder();
  const uint64_t blocks = static_cast<uint64_t>(RecordBlocks(options.Seconds));
  BlockLimit limit(recorder, blocks);
  {
    auto lock = engine.Lock();
    SetGenerator(engine.State(), options);
    recorder.Files().OutputFolder = ChosenFolder(recorder.Files(), options, session.GetWorkbench().GetPrompter());
  }
  const LimitedPorts ports(session.GetWorkbench(), limit);
  if (Plays(options)) session.OpenPlayback(options.PlaybackDevice());
  if (fromDevice) session.OpenRecording(options.RecordingDevice());
  session.StartTick();
  if (fromDevice) session.Settle();

  std::string path;
  {
    // The Record button with the source chosen; the recorder tells why when
    // it can not start.
    auto lock = engine.Lock();
    SignalState& s = engine.State();
    recorder.RecordButtonClick(s, RecordSources{!fromDevice, false, fromDevice});
    if (!s.Recording) throw RunError("the recording did not start");
    path = recorder.Files().RecordFilePath;
  }
  const auto refresh = [&] {
    auto lock = engine.Lock();
    recorder.RefreshRecordLength(engine.State());
  };
  const auto stopped = [&] {
    auto lock = engine.Lock();
    return !engine.State().Recording;
  };
  {
    ProgressBar bar(io.Err, !options.Fast && io.ErrIsTerminal, "record");
    session.Run(static_cast<int64_t>(blocks) * 100 + StartAllowanceMs, {refresh, {}}, stopped, &bar, [&] {
      auto lock = engine.Lock();
      return static_cast<double>(limit.Written()) / static_cast<double>(blocks);
    });
  }
  uint64_t written = 0;
  bool troubled = false;
  {
    auto lock = engine.Lock();
    SignalState& s = engine.State();
    recorder.StopRecording(s);
    // Hands over a message the recorder kept from the tick.
    recorder.RefreshRecordLength(s);
    written = limit.Written();
    troubled = !recorder.Trouble().empty();
    // Where what was recorded is now: a copy when the file was removed.
    path = recorder.Files().RecordFilePath;
  }
  if (written != blocks || troubled) {
    std::error_code error;
    const bool kept = written > 0 && std::filesystem::is_regular_file(path, error);
    throw RunError("the recording stopped after " + std::to_string(written) + " of " + std::to_string(blocks) +
                   " blocks; " +
                   (written == 0 ? "nothing was recorded"
                    : kept       ? path + " keeps what was recorded"
                                 : "nothing of it was kept"));
  }
  io.PrintResult({{"path", path}, {"blocks", written}, {"seconds", static_cast<double>(written) / 10}}, path + "\n");
  return 0;
}

// A recording is made of whole blocks, so its length is too.
CommandOption BlockSecondsOption() {
  CommandOption seconds = SecondsOption(10, "  --seconds S     length, a multiple of 0.1 (default 10)\n");
  seconds.Set = [](CliOptions& o, auto& n, auto& v) {
    o.Seconds = SecondsValue(n, v);
    const double blocks = o.Seconds * 10;
    if (std::abs(blocks - std::round(blocks)) > 1e-6) {
      WrongValue(n, v, "a recording is made of whole 100 ms blocks (use a multiple of 0.1)");
    }
  };
  return seconds;
}

CommandOption SourceOption() {
  return {"--source",
          "  --source SRC    device (default): the recording device (hearing the\n"
          "                  generator on the playback device with --mode or --freq);\n"
          "                  generator: the generator's signal, with no device opened\n",
          true, [](CliOptions& o, auto& n, auto& v) {
            if (v == "generator")
              o.Source = RecordFrom::Generator;
            else if (v == "device")
              o.Source = RecordFrom::Device;
            else
              WrongValue(n, v, "must be generator or device");
          }};
}

CommandOption FolderOption() {
  return {"--folder",
          "  --folder DIR    where to record, made if missing (default: the program's\n"
          "                  output folder)\n",
          true, [](CliOptions& o, auto& n, auto& v) {
            o.Folder = PathValue(n, v);
            // The recorder joins the folder and the file name with a "/".
            if (o.Folder.size() > 1 && o.Folder.back() == '/') o.Folder.pop_back();
          }};
}

void CheckSource(const CliOptions& o) {
  if (o.AtChosenFormat() && (o.Source == RecordFrom::Generator || Plays(o))) {
    throw UsageError(
        "--rate, --format and --in-channels record the recording device alone; the generator plays "
        "at 44100 Hz s16");
  }
  if (o.Source == RecordFrom::Generator && (o.Playback || o.Recording)) {
    throw UsageError("--playback and --recording are not used with --source generator");
  }
  if (o.Playback && !Plays(o)) {
    throw UsageError("--playback: record plays nothing unless --mode or --freq asks for a signal");
  }
}

}  // namespace

Command RecordCommand() {
  return {
      .Name = "record",
      .Summary = "record the generator or a recording device to a WAV file",
      .Help =
          "Usage: brevanto record [OPTIONS]\n"
          "\n"
          "Records S seconds (S x 10 blocks of 100 ms) into the next free\n"
          "recordNNN.wav of the folder and prints the file's path. From the\n"
          "recording device, the playback device plays the generator only when\n"
          "--mode or --freq is given.\n"
          "\n",
      .Options = OptionList({{SourceOption()},
                             DeviceOptions(),
                             {BlockSecondsOption(), FolderOption()},
                             FormatOptions(false),
                             GeneratorOptions(),
                             {JsonOption()}}),
      .CheckOptions = CheckSource,
      .Run = RunRecord,
  };
}

}  // namespace brevanto
