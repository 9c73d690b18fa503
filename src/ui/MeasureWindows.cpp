#include "ui/MeasureWindows.h"

#include "files/TestStamp.h"
#include "ui/MeasureWindowStyle.h"

namespace brevanto {

MeasureWindows::MeasureWindows(const Services& services, QWidget* owner) : owner_(owner), fileDialog_(owner) {
  SaveDialog& dialog = services.Dialog ? *services.Dialog : fileDialog_;
  const StampSource stamp = services.Stamp ? services.Stamp : StampSource(MakeTestStamp);
  // Parentless top-level windows: each stays on top of the main window by its
  // own flag and lives exactly as long as this object.
  const MeasurePlotServices plotServices{services.Engine, services.Ask, dialog, services.Format, stamp};
  sweep_ = std::make_unique<SweepWindow>(plotServices);
  averaging_ = std::make_unique<AveragingWindow>(plotServices);
  localization_ = std::make_unique<LocalizationWindow>(services.Engine, services.Ask, services.Format, nullptr);
  mp3_ = std::make_unique<ConvertMp3Window>(services.Engine, services.Ask, nullptr);
  report_ = std::make_unique<ReportWindow>(services.Engine, services.Ask, dialog);
}

MeasureWindows::~MeasureWindows() = default;

void MeasureWindows::AveragingRefresh() { averaging_->Refresh(); }

void MeasureWindows::LocalizationRefresh() { localization_->Refresh(); }

void MeasureWindows::SweepStatusTick() { sweep_->StatusTick(); }

void MeasureWindows::SweepIdleTick() { sweep_->IdleTick(); }

void MeasureWindows::ReportRefresh() { report_->Refresh(); }

void MeasureWindows::ShowSineSweep() { ShowOverOwner(*sweep_); }

void MeasureWindows::ShowLocalization() { ShowOverOwner(*localization_); }

void MeasureWindows::ShowAveraging() { ShowOverOwner(*averaging_); }

void MeasureWindows::ShowConvertMp3() { ShowOverOwner(*mp3_); }

void MeasureWindows::ShowSoundCardReport() { ShowOverOwner(*report_); }

void MeasureWindows::ShowOverOwner(QWidget& window) {
  if (!window.isVisible()) CentreOver(window, owner_);
  window.show();
  window.raise();
  window.activateWindow();
}

}  // namespace brevanto
