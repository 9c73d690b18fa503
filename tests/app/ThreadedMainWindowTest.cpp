// The real 20 ms ticker beside the window's handlers and timers, run from
// this thread for about two seconds; ThreadSanitizer runs it too.

#include <chrono>
#include <thread>

#include "AppFixture.h"

namespace brevanto::test {
namespace {

// The workbench runs on real time, so each step is about 20 ms. Step % 5 then comes roughly every
// 100 ms and step % 25 roughly every 500 ms, matching the two timers. Two seconds give about a
// hundred steps. The bar position 1 + step % 275 stays between 1 and 275, and the source combo
// alternates between 0 and 1.
TEST(ThreadedMainWindow, HandlersAndTimersRunBesideTheTicker) {
  TempDir config, folder;
  UseConfigFolder(config.Path());
  ScriptedPrompter prompter;
  RecordingDesktop desktop;
  Workbench workbench(WorkbenchTime::Real, prompter,
                      [](Clock& clock) { return std::make_unique<VirtualDeviceLayer>(clock, VirtualConfig{}); });
  MainPlots plots;
  MainController window({workbench, plots, desktop, ""});
  workbench.Settings().OutputFolder = folder.Path();  // as if stored
  window.FormCreate();
  ASSERT_TRUE(workbench.Ticking());

  window.LabEditFr1Change("1000");
  window.LabEditFr1Done();
  window.BtnWOutOpenClick();
  window.RBtnSourceClick(0);
  window.BtnRecordClick();
  const auto start = std::chrono::steady_clock::now();
  for (int step = 0; std::chrono::steady_clock::now() - start < std::chrono::seconds(2); ++step) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (step % 5 == 0) window.Timer100msTimer();
    if (step % 25 == 0) window.TimerStatusTimer();
    if (step % 7 == 0) window.TrBarFr2Change(1 + step % 275);
    if (step % 11 == 0) window.RBtnPulseClick();
    if (step % 13 == 0) window.RBtnSineClick();
    if (step % 31 == 0) window.CmbBoxAin2Change(step % 2);
    if (step % 37 == 0) window.menuColor1Click();
  }
  window.BtnRecordClick();
  EXPECT_TRUE(window.FormCloseQuery());
  window.FormDestroy();

  // The engine state is read under its lock. After FormDestroy, recording, playback and panel 2
  // must all be closed.
  auto lock = workbench.GetEngine().Lock();
  const SignalState& s = workbench.GetEngine().State();
  EXPECT_FALSE(s.Recording || s.PlaybackOpen || s.RecDeviceOpen[2]);
  // The recording file must exceed this size, so capture blocks kept reaching the recorder while
  // the handlers ran.
  EXPECT_GT(std::filesystem::file_size(workbench.GetRecorder().Files().RecordFilePath), 44u + 10 * 17640u);
  EXPECT_TRUE(prompter.Messages.empty());
}

}  // namespace
}  // namespace brevanto::test
