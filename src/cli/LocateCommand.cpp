#include "cli/CliBench.h"
#include "cli/CliPrompter.h"
#include "cli/Commands.h"
#include "engine/Measurements.h"
#include "measure/Localization.h"

namespace brevanto {

int RunLocate(const CliOptions& options, CliIo& io) {
  CliPrompter prompter(io.Err);
  CliBench bench(options.Fast, prompter);
  Engine& engine = bench.GetEngine();
  {
    // As the menu item opens the test: the generator to pulses, buttons untouched.
    auto lock = engine.Lock();
    SetGeneratorMode(engine.State(), GeneratorMode::Pulses);
  }
  bench.StartMeasuring(options.Playback, options.Recording);

  // Printed numbers are for scripts: a decimal point whatever the locale.
  Localization localization(engine, prompter, FormatSettings{});
  if (options.SpeedText) localization.SpeedTextChanged(*options.SpeedText);
  localization.Show();
  // The main refresh measures the pulses and shows the delay; the window's
  // own timer then turns the delay into the position.
  int refreshes = 0;
  const auto refresh = [&] {
    ++refreshes;
    {
      auto lock = engine.Lock();
      MeasurePulseDelay(engine.State());
    }
    localization.Refresh();
    localization.TimerTick();
  };
  {
    ProgressBar bar(io.Err, !options.Fast && io.ErrIsTerminal, "locate");
    bench.Run(static_cast<int64_t>(options.Seconds * 1000), {refresh, {}}, {}, &bar);
  }
  // A run shorter than one refresh still measures the last block once.
  if (refreshes == 0) refresh();
  localization.Close();

  io.Out << "dt_ms " << localization.DelayText() << '\n' << "x_cm " << localization.PositionText() << '\n';
  return 0;
}

}  // namespace brevanto
