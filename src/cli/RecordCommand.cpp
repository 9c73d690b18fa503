#include <filesystem>

#include "cli/BlockLimit.h"
#include "cli/CliErrors.h"
#include "cli/CliPrompter.h"
#include "cli/CommandSession.h"
#include "cli/Commands.h"
#include "files/AtomicFile.h"
#include "files/OutputFolder.h"

namespace brevanto {

namespace {

// Beyond the recording's own length: time for the devices to start.
constexpr int64_t StartAllowanceMs = 5000;

// The output folder of the settings as the window settles it at start-up,
// without the window's move into it: a path typed later must still mean
// what it meant.
std::string OutputFolderFromSettings(SignalState& s) {
  try {
    CheckOutputFolder(s);
  } catch (const FileError& e) {
    throw RunError(e.what());
  }
  return s.OutputFolder;
}

std::string ChosenFolder(SignalState& s, const CliOptions& options) {
  if (options.Folder.empty()) return OutputFolderFromSettings(s);
  std::error_code error;
  if (!std::filesystem::is_directory(options.Folder, error)) {
    throw RunError("--folder " + options.Folder + ": no such folder");
  }
  return options.Folder;
}

// The tick hands its blocks to the limit only while this lives; on the way
// out, however it ends, the tick stops before the limit goes.
class LimitedPorts {
 public:
  LimitedPorts(Workbench& bench, BlockLimit& limit) : bench_(bench) {
    auto lock = bench_.GetEngine().Lock();
    bench_.GetEngine().SetPorts({&bench_.Out(), &bench_.In(), &limit});
  }
  ~LimitedPorts() {
    bench_.StopTick();
    auto lock = bench_.GetEngine().Lock();
    bench_.GetEngine().SetPorts({&bench_.Out(), &bench_.In(), &bench_.GetRecorder()});
  }
  LimitedPorts(const LimitedPorts&) = delete;
  LimitedPorts& operator=(const LimitedPorts&) = delete;

 private:
  Workbench& bench_;
};

}  // namespace

int RunRecord(const CliOptions& options, CliIo& io) {
  CliPrompter prompter(io.Err);
  CommandSession session(options.Fast, prompter);
  Engine& engine = session.GetEngine();
  Recorder& recorder = session.Bench().GetRecorder();
  const bool fromDevice = options.Source == RecordFrom::Device;
  const uint64_t blocks = static_cast<uint64_t>(RecordBlocks(options.Seconds));
  BlockLimit limit(recorder, blocks);
  {
    auto lock = engine.Lock();
    SignalState& s = engine.State();
    SetGenerator(s, options);
    s.OutputFolder = ChosenFolder(s, options);
  }
  const LimitedPorts ports(session.Bench(), limit);
  if (fromDevice) {
    session.OpenPlayback(options.Playback);
    session.OpenRecording(options.Recording);
  }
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
    path = s.RecordFilePath;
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
  {
    auto lock = engine.Lock();
    SignalState& s = engine.State();
    recorder.StopRecording(s);
    // Hands over a message the recorder kept from the tick.
    recorder.RefreshRecordLength(s);
    written = limit.Written();
  }
  if (written != blocks) {
    throw RunError("the recording stopped after " + std::to_string(written) + " of " + std::to_string(blocks) +
                   " blocks; " + path + " keeps what was recorded");
  }
  io.Out << path << '\n';
  return 0;
}

}  // namespace brevanto
