#include "cli/CliErrors.h"
#include "cli/CommandSession.h"
#include "cli/Commands.h"
#include "cli/ExportFiles.h"
#include "files/TestStamp.h"
#include "measure/SineSweep.h"
#include "measure/SweepGrid.h"

namespace brevanto {

namespace {

// 280 steps of 500 ms; the limit only guards against a sweep that never ends.
constexpr int64_t SweepLimitMs = (SweepGridPoints + 10) * 500;

int RunSweep(const CliOptions& options, CliIo& io) {
  CheckExportPaths(options.CsvPath, options.BmpPath);
  CommandSession& session = io.Session(options.Fast);
  Engine& engine = session.GetEngine();
  const FormatSettings format = LoadFormatSettings();
  session.StartMeasuring(options.Playback, options.Recording);

  SineSweep sweep(engine, session.GetWorkbench().GetPrompter(), MakeTestStamp, format);
  {
    // As the menu item opens the measurement: the generator to sine, buttons untouched.
    auto lock = engine.Lock();
    SetGeneratorMode(engine.State(), GeneratorMode::Sine);
  }
  sweep.Show();
  sweep.ToggleStart();
  const auto points = [&engine] {
    auto lock = engine.Lock();
    return engine.State().SweepPoints;
  };
  {
    ProgressBar bar(io.Err, !options.Fast && io.ErrIsTerminal, "sweep");
    const bool finished = session.Run(
        SweepLimitMs, {{}, [&sweep] { sweep.StatusTick(); }}, [&sweep] { return !sweep.Running(); }, &bar,
        [&points] { return static_cast<double>(points()) / SweepGridPoints; });
    if (!finished) throw RunError("the sweep did not finish in time");
  }

  io.Out << "points " << points() << '\n';
  WriteExports(sweep, options.CsvPath, options.BmpPath);
  return 0;
}

}  // namespace

Command SweepCommand() {
  return {
      .Name = "sweep",
      .Summary = "sine sweep frequency response, playback to recording device",
      .Help =
          "Usage: brevanto sweep [OPTIONS]\n"
          "\n"
          "Plays a sine stepping from 10 Hz to 20 kHz (280 steps of 500 ms, about\n"
          "140 s) on the playback device and measures the level the recording device\n"
          "hears at each step. Prints 'points N', the number of points measured.\n"
          "\n",
      .Options = OptionList({DeviceOptions(),
                             {CsvOption("  --csv FILE      write the sweep as CSV, as the sweep window saves it\n"
                                        "                  (- for standard output)\n"),
                              BmpOption("  --bmp FILE      write the sweep plot as a Windows bitmap\n")}}),
      .Run = RunSweep,
  };
}

}  // namespace brevanto
