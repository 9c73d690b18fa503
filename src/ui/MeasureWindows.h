#pragma once
// The three measurement windows and the MP3 window, created hidden with the
// main window, and the calls of the main window's menu and timers into them.

#include <memory>

#include <QWidget>

#include "app/MeasureWindowHooks.h"
#include "app/Workbench.h"
#include "files/NumberFormat.h"
#include "measure/ExportFlow.h"
#include "measure/StampSource.h"
#include "ui/AveragingWindow.h"
#include "ui/ConvertMp3Window.h"
#include "ui/LocalizationWindow.h"
#include "ui/QtSaveDialog.h"
#include "ui/ReportWindow.h"
#include "ui/SweepWindow.h"

namespace brevanto {

class MeasureWindows final : public MeasureWindowHooks {
 public:
  struct Services {
    brevanto::Workbench& Workbench;
    Prompter& Ask;
    FormatSettings Format;
    // Tests pass their own dialog and stamps; the program uses the file
    // dialog and the clock's date and time.
    SaveDialog* Dialog = nullptr;
    StampSource Stamp;
  };

  // `owner` is the main window: the windows belong to it (the desktop keeps
  // them above it and minimises them with it), open centred over it and
  // close when it closes.
  MeasureWindows(const Services& services, QWidget* owner);
  ~MeasureWindows() override;

  // Closes every window without a question: a running sweep or averaging
  // stops. The owner's closing does this.
  void CloseAll();

  SweepWindow& Sweep() { return *sweep_; }
  AveragingWindow& Averaging() { return *averaging_; }
  LocalizationWindow& Localization() { return *localization_; }
  ConvertMp3Window& Mp3() { return *mp3_; }
  ReportWindow& Report() { return *report_; }

  bool Sweeping() override;
  bool Localizing() override;
  void AveragingRefresh() override;
  void LocalizationRefresh() override;
  void SweepStatusTick() override;
  void SweepIdleTick() override;
  void ReportRefresh() override;
  void ShowSineSweep() override;
  void ShowLocalization() override;
  void ShowAveraging() override;
  void ShowConvertMp3() override;
  void ShowSoundCardReport() override;

 private:
  void ShowOverOwner(QWidget& window);

  QWidget* owner_;
  SharedStamp stamp_;
  std::unique_ptr<QObject> ownerCloseWatch_;
  QtSaveDialog fileDialog_;
  std::unique_ptr<SweepWindow> sweep_;
  std::unique_ptr<AveragingWindow> averaging_;
  std::unique_ptr<LocalizationWindow> localization_;
  std::unique_ptr<ConvertMp3Window> mp3_;
  std::unique_ptr<ReportWindow> report_;
};

}  // namespace brevanto
