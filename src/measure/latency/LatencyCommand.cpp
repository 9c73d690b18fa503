/*
 * Implements the `latency` command. The measurements run either on the engine's tick, using the
 * opened devices' channels 1 and 2, or on streams of their own for a chosen channel pair. Each
 * path drives its run through CommandSession::Run under a time limit, with a progress bar, and
 * returns the measurements together with the playback stream's wait figures. RunLatency then
 * computes the median, minimum, maximum and median path delay from the clicks that came back,
 * prints them as text and JSON, and throws after printing when no click returned.
 */
#include <algorithm>
#include <nlohmann/json.hpp>

#include "cli/CliErrors.h"
#include "cli/CommandSession.h"
#include "cli/Commands.h"
#include "measure/latency/LatencyRun.h"
#include "report/ReportRecord.h"

namespace brevanto {

namespace {

// Each measurement waits at most for its click's slowest return and the
// streams' start; a run that takes far longer is stuck.
constexpr int64_t MeasurementLimitMs = 6000;
// Upper bound for --count, used both in the check and in its error message.
constexpr int MaxCount = 100;
// On a chosen channel pair each measurement takes its click's whole
// window (PairLatencyRun).
constexpr int64_t PairMeasurementMs = 2300;

// Takes a copy because it sorts. For example, {3, 1, 2} sorts to 1, 2, 3 and gives v[1] = 2, while
// {4, 1, 3, 2} gives (2 + 3) / 2 = 2.5. It is called only with non-empty vectors.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

std::string Number(double v) { return report::FigureNumber(v); }

// JSON null when there is no value, so the keys are present even when nothing came back.
nlohmann::json NumberOrNull(const std::optional<double>& v) { return v ? nlohmann::json(*v) : nlohmann::json(); }

// The streams' sizes as a latency is stated: the playback stream's, which
// the recording stream was asked to match. Null for devices without them.
nlohmann::json Frames(int64_t frames) { return frames > 0 ? nlohmann::json(frames) : nlohmann::json(); }

// The measurements on the chosen channel pairs, on streams of their own;
// the tick stays idle and opens no device.
struct PairOutcome {
  std::vector<LatencyMeasurement> Measurements;
  report::StreamWait Playback;
};

PairOutcome RunOnPairs(const CliOptions& options, CliIo& io, CommandSession& session) {
  const CommandSession::FoundDevice playback = session.FindPlayback(options.PlaybackDevice());
  const CommandSession::FoundDevice recording = session.FindRecording(options.RecordingDevice());
  // Without --out-channels or --in-channels, the first two channels are used.
  const ChannelPair out = options.OutChannels.value_or(ChannelPair{0, 1});
  const ChannelPair in = options.InChannels.value_or(ChannelPair{0, 1});
  Workbench& workbench = session.GetWorkbench();
  PairLatencyRun run(workbench.Layer(), workbench.GetClock(), options.Count);
  // The volume percentage is scaled to the run's 0..1 range.
  CheckOwnStreamsOpened(run.Start(playback.Index, recording.Index, out, in, options.VolumePercent / 100,
                                  BufferingOf(options).value_or(BufferRequest{})),
                        "latency on output channels " + PairText(out) + ", input channels " + PairText(in),
                        playback.Label + " and " + recording.Label);
  {
    ProgressBar bar(io.Err, !options.Fast && io.ErrIsTerminal, "latency");
    // The run takes count + 1 clicks, the first being uncounted. With --count 5 the limit is 2300
    // * 6 + 6000 = 19800 ms.
    const bool finished = session.Run(
        PairMeasurementMs * (options.Count + 1) + MeasurementLimitMs, {},
        [&run] {
          run.Step();
          return !run.Running();
        },
        &bar, [&run] { return run.Progress(); });
    if (!finished) throw RunError("the measurements did not finish in time");
  }
  // Checked after the time test: the streams failed or stalled before every click was taken.
  if (run.Failure()) throw RunError(*run.Failure());
  return {run.Measurements(), run.PlaybackWait()};
}

PairOutcome RunOnTick(const CliOptions& options, CliIo& io, CommandSession& session) {
  // The buffering is requested before the devices are started, so the streams open with it.
  session.RequestBuffering(BufferingOf(options));
  {
    // Nothing plays but the clicks, after silence.
    auto lock = session.GetEngine().Lock();
    // Silences the generator under the engine lock so that only the clicks play.
    SilenceGenerator(session.GetEngine().State());
  }
  session.StartMeasuring(options.PlaybackDevice(), options.RecordingDevice(), options.VolumePercent);

  LatencyRun run(session.GetEngine(), options.Count);
  // A refusal names the device that is not open; nothing has been measured yet.
  if (const auto refused = run.Start()) throw RunError(*refused);
  {
    ProgressBar bar(io.Err, !options.Fast && io.ErrIsTerminal, "latency");
    // Each counted measurement and the warm-up get up to 6000 ms: with --count 5 that is 36000 ms.
    // The run is stepped by the session's step callback, not by the done test.
    const bool finished = session.Run(
        MeasurementLimitMs * (options.Count + 1), {[&run] { run.Step(); }, {}}, [&run] { return !run.Running(); }, &bar,
        [&run] { return run.Progress(); });
    if (!finished) throw RunError("the measurements did not finish in time");
  }
  return {run.Measurements(), run.PlaybackWait()};
}

int RunLatency(const CliOptions& options, CliIo& io) {
  CommandSession& session = io.Session(options.Fast);
  const PairOutcome outcome =
      options.AtChosenFormat() ? RunOnPairs(options, io, session) : RunOnTick(options, io, session);

  std::vector<double> trips, paths;
  nlohmann::json each = nlohmann::json::array();
  std::string text = io.SimulationLines();
  bool timingKnown = true;
  for (size_t i = 0; i < outcome.Measurements.size(); ++i) {
    const LatencyMeasurement& m = outcome.Measurements[i];
    // Measurements are numbered from 1 in the text.
    const std::string name = "latency " + std::to_string(i + 1) + " ";
    // Timing counts as known only if every measurement, including those with no click, reported
    // it.
    timingKnown = timingKnown && m.TimingKnown;
    if (!m.PathMs) {
      text += name + "nothing came back\n";
      // A lost click stays in the list as null, but it is left out of the count and the
      // statistics.
      each.push_back(nullptr);
      continue;
    }
    trips.push_back(m.RoundTripMs);
    paths.push_back(*m.PathMs);
    text += name + Number(m.RoundTripMs) + " ms\n";
    each.push_back(m.RoundTripMs);
  }
  // Each value stays empty when no click returned, and is then printed as null.
  std::optional<double> median, low, high, path;
  if (!trips.empty()) {
    median = Median(trips);
    low = *std::min_element(trips.begin(), trips.end());
    high = *std::max_element(trips.begin(), trips.end());
    path = Median(paths);
    text += "latency_ms " + Number(*median) + "\nmin_ms " + Number(*low) + "\nmax_ms " + Number(*high) + "\n";
  }
  const report::StreamWait& playback = outcome.Playback;
  text += "count " + std::to_string(trips.size()) + "\n";
  // The buffer and period lines appear only when the playback stream reported its sizes.
  if (playback.BufferFrames > 0) {
    text += "buffer_frames " + std::to_string(playback.BufferFrames) + "\nperiod_frames " +
            std::to_string(playback.PeriodFrames) + "\n";
  }
  text += "rate " + std::to_string(SampleRateHz) + "\n";
  if (path) text += "path_delay_ms " + Number(*path) + "\n";
  io.PrintResult({{"latency_ms", NumberOrNull(median)},
                  {"min_ms", NumberOrNull(low)},
                  {"max_ms", NumberOrNull(high)},
                  {"count", trips.size()},
                  {"buffer_frames", Frames(playback.BufferFrames)},
                  {"period_frames", Frames(playback.PeriodFrames)},
                  {"rate", SampleRateHz},
                  {"path_delay_ms", NumberOrNull(path)},
                  {"timing_known", timingKnown},
                  {"measurements", each}},
                 text);
  if (!timingKnown) {
    // Printed after the result, on the error stream, so the result output stays unchanged.
    io.Err << "warning: the devices did not tell when they played and recorded: the latency includes the time "
              "between starting to record and starting to play\n";
  }
  // Thrown after printing, so the per-measurement lines and the nulls are still shown.
  if (trips.empty()) throw RunError("nothing came back: check the loop's cable and the recording level");
  return 0;
}

CommandOption CountOption() {
  return {"--count", "  --count N       how many measurements (default 5, at most 100)\n", true,
          [](CliOptions& o, auto& n, auto& v) {
            const double count = NumberValue(n, v);
            // The negated range test also rejects NaN. For example, 2.5 fails the whole-number
            // test, while 0 and 101 fail the range test.
            if (!(count >= 1 && count <= MaxCount) || count != static_cast<int>(count)) {
              WrongValue(n, v, "must be a whole number from 1 to " + std::to_string(MaxCount));
            }
            o.Count = static_cast<int>(count);
          }};
}

}  // namespace

// The command descriptor; CheckOptions runs BufferingOf on the options before the run starts.
Command LatencyCommand() {
  return {
      .Name = "latency",
      .Summary = "round-trip latency of the loop, measured a few times",
      .Help =
          "Usage: brevanto latency [OPTIONS]\n"
          "\n"
          "After silence, plays a click on both channels of the playback device and\n"
          "finds it again in what the recording device brings back, --count times.\n"
          "The round-trip latency is the time from handing a frame to the playback\n"
          "stream to getting it back from the recording stream; 'path_delay_ms' is\n"
          "the part of it outside the streams' buffers (the converters, the sound\n"
          "server, the cable), which the devices' time stamps tell. Prints each\n"
          "measurement, then 'latency_ms' (the median), 'min_ms', 'max_ms', how\n"
          "many came back and the streams' buffer and period in frames. Exits 1\n"
          "when no click came back.\n"
          "\n",
      .Options = OptionList(
          {DeviceOptions(), {VolumeOption(), CountOption()}, BufferingOptions(), PairOptions(true), {JsonOption()}}),
      .Notes =
          "\n"
          "--out-channels and --in-channels measure on that pair of the playback and\n"
          "recording device's channels, on streams of their own at 44100 Hz s16; the\n"
          "clicks then come every 2.3 s. A pair past a device's channels is named with\n"
          "how many it has (exit 2).\n",
      .CheckOptions = [](const CliOptions& o) { BufferingOf(o); },
      .Run = RunLatency,
  };
}

}  // namespace brevanto
