#include "ui/MeasureWindows.h"

#include <functional>

#include <QEvent>

#include "files/TestStamp.h"
#include "ui/WindowPlacement.h"

namespace brevanto {

namespace {

// Runs `closing` when the watched window gets its close event: before the
// window's own handler, and the main window never refuses to close.
class CloseWatch final : public QObject {
 public:
  CloseWatch(QWidget& watched, std::function<void()> closing) : closing_(std::move(closing)) {
    watched.installEventFilter(this);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Close) closing_();
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void()> closing_;
};

}  // namespace

MeasureWindows::MeasureWindows(const Services& services, QWidget* owner)
    : owner_(owner), stamp_{services.Stamp ? services.Stamp : StampSource(MakeTestStamp)}, fileDialog_(owner) {
  SaveDialog& dialog = services.Dialog ? *services.Dialog : fileDialog_;
  // Windows of the main window that live exactly as long as this object:
  // destroyed first, they leave the main window's children on their own.
  Workbench& workbench = services.Workbench;
  Engine& engine = workbench.GetEngine();
  const MeasureBench bench{engine, workbench.Out().Devices(), workbench.In().Devices(), workbench.Display()};
  const MeasurePlotServices plotServices{bench, services.Ask, dialog, services.Format, stamp_};
  sweep_ = std::make_unique<SweepWindow>(plotServices, owner);
  averaging_ = std::make_unique<AveragingWindow>(plotServices, owner);
  localization_ = std::make_unique<LocalizationWindow>(engine, workbench.Settings().SoundSpeed, services.Ask,
                                                       services.Format, owner);
  mp3_ = std::make_unique<ConvertMp3Window>(engine, workbench.GetRecorder(), services.Ask, owner);
  report_ = std::make_unique<ReportWindow>(bench, services.Ask, dialog, services.Format, owner);
  if (owner) ownerCloseWatch_ = std::make_unique<CloseWatch>(*owner, [this] { CloseAll(); });
}

MeasureWindows::~MeasureWindows() = default;

void MeasureWindows::CloseAll() {
  sweep_->CloseWithOwner();
  averaging_->close();
  localization_->close();
  mp3_->close();
  report_->close();
}

bool MeasureWindows::Sweeping() { return sweep_->Model().Running(); }

bool MeasureWindows::Localizing() { return localization_->Model().Figures().LocalizationOn; }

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
