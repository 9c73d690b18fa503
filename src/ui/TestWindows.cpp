/*
 * Creates the four measurement windows once and forwards the main window's menu commands and timer
 * ticks to them. The sine and averaging windows share one set of plot services. These use the
 * caller's dialog and stamp source when given, otherwise the owned file dialog and MakeTestStamp.
 * Each Show call centres a hidden window over the owner, then shows, raises and activates it.
 */
#include "ui/TestWindows.h"

#include "files/TestStamp.h"
#include "ui/TestWindowStyle.h"

namespace brevanto {

TestWindows::TestWindows(const Services& services, QWidget* owner) : owner_(owner), fileDialog_(owner) {
  SaveDialog& dialog = services.Dialog ? *services.Dialog : fileDialog_;
  const StampSource stamp = services.Stamp ? services.Stamp : StampSource(MakeTestStamp);
  // Parentless top-level windows: each stays on top of the main window by its
  // own flag and lives exactly as long as this object.
  const TestPlotServices plotServices{services.Bench, services.Ask, dialog, services.Format, stamp};
  sine_ = std::make_unique<SineTestWindow>(plotServices);
  average_ = std::make_unique<AverageTestWindow>(plotServices);
  pulse_ = std::make_unique<PulseTestWindow>(services.Bench, services.Ask, services.Format, nullptr);
  mp3_ = std::make_unique<ConvertMp3Window>(services.Bench, services.Ask, nullptr);
}

TestWindows::~TestWindows() = default;

void TestWindows::AveragingRefresh() { average_->Refresh(); }

void TestWindows::LocalizationRefresh() { pulse_->Refresh(); }

void TestWindows::SweepStatusTick() { sine_->StatusTick(); }

void TestWindows::SweepIdleTick() { sine_->IdleTick(); }

void TestWindows::ShowSineSweep() { ShowOverOwner(*sine_); }

void TestWindows::ShowLocalization() { ShowOverOwner(*pulse_); }

void TestWindows::ShowAveraging() { ShowOverOwner(*average_); }

void TestWindows::ShowConvertMp3() { ShowOverOwner(*mp3_); }

void TestWindows::ShowOverOwner(QWidget& window) {
  // Only a hidden window is placed again; one already open stays where the user moved it.
  if (!window.isVisible()) CentreOver(window, owner_);
  window.show();
  window.raise();
  window.activateWindow();
}

}  // namespace brevanto
