#include <nlohmann/json.hpp>

#include "cli/CliErrors.h"
#include "cli/CommandSession.h"
#include "cli/Commands.h"
#include "files/Settings.h"
#include "measure/DecimalText.h"
#include "measure/localization/Localization.h"

namespace brevanto {

namespace {

int RunLocate(const CliOptions& options, CliIo& io) {
  CommandSession& session = io.Session(options.Fast);
  Engine& engine = session.GetEngine();
  {
    // As the menu item opens the measurement: the generator to pulses, buttons untouched.
    auto lock = engine.Lock();
    SetGeneratorMode(engine.State(), GeneratorMode::Pulses);
  }
  session.StartMeasuring(options.PlaybackDevice(), options.RecordingDevice(), options.VolumePercent);

  // Printed numbers are for scripts: a decimal point whatever the locale.
  Workbench& workbench = session.GetWorkbench();
  Localization localization(engine, workbench.Settings().SoundSpeed, workbench.GetPrompter(), FormatSettings{});
  if (options.SpeedText) localization.SpeedTextChanged(*options.SpeedText);
  localization.Show();
  // The main refresh measures the pulses and shows the delay; the window's
  // own timer then turns the delay into the position.
  int refreshes = 0;
  const auto refresh = [&] {
    ++refreshes;
    localization.Refresh();
    localization.TimerTick();
  };
  {
    ProgressBar bar(io.Err, !options.Fast && io.ErrIsTerminal, "locate");
    session.Run(static_cast<int64_t>(options.Seconds * 1000), {refresh, {}}, {}, &bar);
  }
  // A run shorter than one refresh still measures the last block once.
  if (refreshes == 0) refresh();
  localization.Close();

  // The texts carry a decimal point whatever the locale, so the JSON
  // numbers are the values printed.
  const auto number = [](const std::string& text) { return ParseDecimalText(text, ".").value_or(0); };
  io.PrintResult({{"dt_ms", number(localization.DelayText())},
                  {"x_cm", number(localization.PositionText())},
                  {"pulse_heard", localization.Heard()}},
                 "dt_ms " + localization.DelayText() + "\n" + "x_cm " + localization.PositionText() + "\n");
  // What was measured is printed either way; a position without pulses is
  // no position.
  if (!localization.Heard()) throw RunError("no pulse heard: check the loudspeakers, the microphone and its level");
  return 0;
}

CommandOption SpeedOption() {
  return {"--speed", "  --speed C       speed of sound in m/s (default: the stored setting, else 340)\n", true,
          [](CliOptions& o, auto& n, auto& v) {
            if (!SoundSpeedFrom(NumberValue(n, v))) {
              WrongValue(n, v, std::string("the speed of sound must be ") + SoundSpeedRange);
            }
            o.SpeedText = v;
          }};
}

}  // namespace

Command LocalizationCommand() {
  return {
      .Name = "locate",
      .Summary = "microphone position between two loudspeakers",
      .Help =
          "Usage: brevanto locate [OPTIONS]\n"
          "\n"
          "Plays a pulse from the left and 20 ms later from the right loudspeaker\n"
          "and measures, with the microphone on the recording device, the\n"
          "difference of their travel times. Prints the last measurement:\n"
          "'dt_ms' the time difference in ms and 'x_cm' the microphone's offset\n"
          "from the midpoint in cm, positive towards the right loudspeaker.\n"
          "When no pulse was heard (a silent recording, no pulse above the\n"
          "noise, or a time difference at the 10 ms limit of the search), it\n"
          "still prints them, says 'no pulse heard' and exits with status 1.\n"
          "--json adds pulse_heard, whether both pulses were heard.\n"
          "\n",
      .Options = OptionList({DeviceOptions(),
                             {VolumeOption(), SecondsOption(2, "  --seconds S     how long to measure (default 2)\n"),
                              SpeedOption(), JsonOption()}}),
      .Run = RunLocate,
  };
}

}  // namespace brevanto
