#include "cli/CliBench.h"
#include "cli/CliErrors.h"
#include "cli/CliPrompter.h"
#include "cli/Commands.h"
#include "cli/TestExports.h"
#include "files/TestStamp.h"
#include "measure/SineSweep.h"
#include "measure/SweepGrid.h"

namespace brevanto {

namespace {

// 280 steps of 500 ms; the limit only guards against a sweep that never ends.
constexpr int64_t SweepLimitMs = (SweepGridPoints + 10) * 500;

}  // namespace

int RunSweep(const CliOptions& options, CliIo& io) {
  CheckExportPaths(options.CsvPath, options.BmpPath);
  CliPrompter prompter(io.Err);
  CliBench bench(options.Fast, prompter);
  Engine& engine = bench.GetEngine();
  const FormatSettings format = LoadFormatSettings();
  bench.StartMeasuring(options.Playback, options.Recording);

  SineSweep sweep(engine, prompter, MakeTestStamp, format);
  {
    // As the menu item opens the test: the generator to sine, buttons untouched.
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
    const bool finished = bench.Run(
        SweepLimitMs, {{}, [&sweep] { sweep.StatusTick(); }}, [&sweep] { return !sweep.Running(); }, &bar,
        [&points] { return static_cast<double>(points()) / SweepGridPoints; });
    if (!finished) throw RunError("the sweep did not finish in time");
  }

  io.Out << "points " << points() << '\n';
  // The bitmap first: drawing is what the window does before any save.
  WriteEach({{options.BmpPath, [&] { SaveSweepBitmap(engine, options.BmpPath); }},
             {options.CsvPath, [&] { SaveSweepCsv(engine, options.CsvPath, format); }}});
  return 0;
}

}  // namespace brevanto
