/*
 * Builds the sine sweep window's controls, passes timer ticks, clicks and the calibration menu on
 * to its SineSweep model, and refreshes the frequency field, the Start caption and the check label
 * from that model. Before a sweep starts, and each time the window is shown while none runs, it
 * puts recording device 2's name into InputChoice and hands that device's calibration chain to the
 * model. SweepHandle wraps the window for the main window. It claims the recording meters and the
 * refresh only while a sweep runs, and the generator while the window is visible.
 */
#include "measure/sweep/SweepWindow.h"

#include <QCloseEvent>
#include <QMenu>

#include "ui/MeasureWindowStyle.h"
#include "ui/MeasureWindowTable.h"

namespace brevanto {

// The model gets the bench, question, stamp and format services. recording_ keeps a reference to
// the bench's recording devices, which TakeDevice reads again each time it runs.
SweepWindow::SweepWindow(const MeasurePlotServices& services, QWidget* owner)
    : MeasurePlotWindow(services, owner, Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint, QSize(678, 478)),
      sweep_(services.Bench, services.Ask, services.Stamp, services.Format),
      recording_(services.Bench.Recording),
      dialog_(services.Dialog),
      input_(services.Ask) {
  setObjectName("TFormSineTest");
  setWindowTitle("Sine Sweep Test");
  QWidget* client = Client();
  Plot().setObjectName("ImageSine");
  PlaceLabel(client, 110, 449, "Frequency, Hz")->setObjectName("LabFrequency");
  editFrequency_ = PlaceEdit(client, 186, 441, 63, 24, "0000", 13);
  editFrequency_->setObjectName("EditFrequency");
  btnStart_ = PlaceButton(client, 280, 442, 70, 24, "Start", "Start");
  btnStart_->setObjectName("BtnStart");
  QPushButton* btnClose = PlaceButton(client, 378, 442, 70, 24, "Close", "Close");
  btnClose->setObjectName("BtnClose");
  // Right of the buttons, under the plot: points that measured nothing.
  labCheck_ = PlaceLabel(client, 456, 434, "");
  labCheck_->setObjectName("LabCheck");
  // Fixed at 216 x 40 with word wrap, so a long summary breaks over lines and does not widen the
  // window.
  labCheck_->setFixedSize(216, 40);
  labCheck_->setWordWrap(true);
  labCheck_->setStyleSheet("color: #B00000;");
  // Left of the frequency, under the plot: the recording device's calibration.
  btnCalibration_ = PlaceButton(client, 8, 442, 92, 24, "Calibration", "No calibration");
  btnCalibration_->setObjectName("BtnCalibration");
  // Parented to the button, so Qt deletes the menu along with it.
  auto* calibrationMenu = new QMenu(btnCalibration_);
  calibrationMenu->addAction("Calibration File...", this, [this] { CalibrationFileClick(); });
  calibrationMenu->addAction("No Calibration", this, [this] { NoCalibrationClick(); });
  btnCalibration_->setMenu(calibrationMenu);
  connect(btnStart_, &QPushButton::clicked, this, [this] { BtnStartClick(); });
  connect(btnClose, &QPushButton::clicked, this, [this] { close(); });
  // Two blanks after "As", unlike the averaging window's item: the menu's own
  // text, not a typo.
  AddFileMenu(
      "Save As  Text File (*.csv)...", "menuSave", [this] { menuSaveClick(); }, [this] { menuSavePictureClick(); });
  FixSize();
}

// The summary goes in the label, and each problem gets its own line in the tooltip. trimmed drops
// the last newline, so when there are no problems the tooltip is empty.
void SweepWindow::ShowTexts() {
  editFrequency_->setText(QString::fromStdString(sweep_.FrequencyText()));
  btnStart_->setText(QString::fromStdString(sweep_.StartCaption()));
  const SweepCheck check = sweep_.Check();
  QString problems;
  for (const std::string& problem : check.Problems()) problems += QString::fromStdString(problem) + "\n";
  labCheck_->setText(QString::fromStdString(check.Summary()));
  labCheck_->setToolTip(problems.trimmed());
}

void SweepWindow::DrawSineSweepLn() { ShowPlot(); }

// Each status tick steps the model, then redraws and refreshes the texts, whether or not a point
// was added.
void SweepWindow::StatusTick() {
  sweep_.StatusTick();
  DrawSineSweepLn();
  ShowTexts();
}

// Redraws only when the model's RefreshTick returns true, which keeps the 100 ms timer cheap.
void SweepWindow::RefreshTick() {
  if (!sweep_.RefreshTick()) return;
  DrawSineSweepLn();
  ShowTexts();
}

// Idle ticks update only the texts; the plot is not redrawn.
void SweepWindow::IdleTick() {
  sweep_.IdleTick();
  ShowTexts();
}

// Index 2 is the device the sweep measures. ApplyInput then hands the calibration remembered for
// it to the model.
void SweepWindow::TakeDevice() {
  // The device lists are the window thread's own.
  input_.SetDevice(recording_.RecDeviceName[2]);
  ApplyInput();
}

void SweepWindow::ApplyInput() {
  sweep_.SetCalibration(input_.Input().Chain);
  const std::string name = input_.CalibrationName();
  // An empty calibration name shows as "No calibration" in the tooltip.
  btnCalibration_->setToolTip(QString::fromStdString(name.empty() ? "No calibration" : "Calibrated by " + name));
  // Redraws so the plot shows the levels under the new chain at once.
  DrawSineSweepLn();
}

void SweepWindow::CalibrationFileClick() {
  const auto path = dialog_.AskOpenPath("Calibration File", "Calibration files (*.txt *.cal *.frd);;All files (*)");
  // A cancelled dialog, or a file that ChooseCalibration rejects, leaves the current calibration
  // in place.
  if (path && input_.ChooseCalibration(*path)) ApplyInput();
}

void SweepWindow::NoCalibrationClick() {
  // An empty path selects no calibration; ApplyInput runs whatever the result is.
  input_.ChooseCalibration("");
  ApplyInput();
}

void SweepWindow::showEvent(QShowEvent* event) {
  MeasurePlotWindow::showEvent(event);
  // A running sweep keeps the device and calibration it started with.
  if (!sweep_.Running()) TakeDevice();
}

void SweepWindow::BtnStartClick() {
  // Only a start reads the device again; a stop leaves the chain as it is.
  if (!sweep_.Running()) TakeDevice();
  sweep_.ToggleStart();
  ShowTexts();
}

void SweepWindow::CloseWithOwner() {
  // Goes through Close rather than CloseQuery, so the user is asked nothing.
  sweep_.Close();
  ShowTexts();
  hide();
}

void SweepWindow::menuSaveClick() { SaveTable(); }

void SweepWindow::menuSavePictureClick() { SavePicture(); }

void SweepWindow::closeEvent(QCloseEvent* event) {
  // When CloseQuery declines, the event is ignored and the window stays open.
  if (!sweep_.CloseQuery()) {
    event->ignore();
    return;
  }
  ShowTexts();
  event->accept();
}

namespace {

// A running sweep steps on the status timer and shows the recording levels
// in step with its points.
class SweepHandle final : public MeasureWindowHandle {
 public:
  // The handle owns its window as a member, so the window lives exactly as long as the handle.
  SweepHandle(const MeasureWindowServices& services, QWidget* owner) : window_(services.Plot, owner) {}
  QWidget& Widget() override { return window_; }
  void CloseWithOwner() override { window_.CloseWithOwner(); }
  // Meters and refresh are claimed only during a run, while the generator is held for as long as
  // the window is visible, running or not.
  bool HoldsRecordingMeters() override { return window_.Model().Running(); }
  bool RefreshDue() override { return window_.Model().Running(); }
  void Refresh() override { window_.RefreshTick(); }
  bool HoldsGenerator() override { return window_.isVisible(); }
  void StatusTick() override { window_.StatusTick(); }
  void IdleTick() override { window_.IdleTick(); }

 private:
  SweepWindow window_;
};

}  // namespace

// Lists the window first in the Tests menu, needing devices and a sine generator; Make builds a
// new handle with its own window each time it is called.
MeasureWindowLine SweepWindowLine() {
  return {.Entry = {.MenuText = "Sine Sweep Test...",
                    .ActionName = "menuSineSweep",
                    .Menu = MeasureMenu::Tests,
                    .MenuOrder = 0,
                    .NeedsDevices = true,
                    .Mode = GeneratorMode::Sine},
          .Icon = QStyle::SP_MediaSeekForward,
          .Make = [](const MeasureWindowServices& services, QWidget* owner) {
            return std::make_unique<SweepHandle>(services, owner);
          }};
}

}  // namespace brevanto
