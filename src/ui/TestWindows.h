#pragma once
// The four measurement windows, created hidden with the main window, and the
// calls of the main window's menu and timers into them.

#include <memory>

#include <QWidget>

#include "app/TestWindowHooks.h"
#include "engine/Engine.h"
#include "files/NumberFormat.h"
#include "measure/ExportFlow.h"
#include "measure/StampSource.h"
#include "ui/AverageTestWindow.h"
#include "ui/ConvertMp3Window.h"
#include "ui/PulseTestWindow.h"
#include "ui/QtSaveDialog.h"
#include "ui/SineTestWindow.h"

namespace brevanto {

class TestWindows final : public TestWindowHooks {
 public:
  struct Services {
    Engine& Bench;
    Prompter& Ask;
    FormatSettings Format;
    // Tests pass their own dialog and stamps; the program uses the file
    // dialog and the clock's date and time.
    SaveDialog* Dialog = nullptr;
    StampSource Stamp;
  };

  // `owner` is the main window: the windows open centred over it.
  TestWindows(const Services& services, QWidget* owner);
  ~TestWindows() override;

  SineTestWindow& Sine() { return *sine_; }
  AverageTestWindow& Average() { return *average_; }
  PulseTestWindow& Pulse() { return *pulse_; }
  ConvertMp3Window& Mp3() { return *mp3_; }

  void AveragingRefresh() override;
  void LocalizationRefresh() override;
  void SweepStatusTick() override;
  void SweepIdleTick() override;
  void ShowSineSweep() override;
  void ShowLocalization() override;
  void ShowAveraging() override;
  void ShowConvertMp3() override;

 private:
  void ShowOverOwner(QWidget& window);

  QWidget* owner_;
  QtSaveDialog fileDialog_;
  std::unique_ptr<SineTestWindow> sine_;
  std::unique_ptr<AverageTestWindow> average_;
  std::unique_ptr<PulseTestWindow> pulse_;
  std::unique_ptr<ConvertMp3Window> mp3_;
};

}  // namespace brevanto
