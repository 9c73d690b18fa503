#pragma once
// TFormSineTest: the sine sweep window. The sweep's rules, plot and exports
// live in SineSweep; this window shows its texts and the plot and forwards
// the user's actions. Its Calibration button chooses the recording device's
// calibration file (InputChoice, remembered per device), which the plot,
// the table and the exports then take out of every level.

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "measure/InputChoice.h"
#include "measure/sweep/SineSweep.h"
#include "ui/MeasurePlotWindow.h"

namespace brevanto {

class SweepWindow final : public MeasurePlotWindow {
  Q_OBJECT
 public:
  SweepWindow(const MeasurePlotServices& services, QWidget* owner);

  SineSweep& Model() { return sweep_; }

  // The 500 ms status timer, while a sweep runs and while none does, and
  // the 100 ms refresh while one runs.
  void StatusTick();
  void RefreshTick();
  void IdleTick();
  void DrawSineSweepLn();

  void BtnStartClick();
  // Closes with the main window: no question, a running sweep stops.
  void CloseWithOwner();
  void menuSaveClick();
  void menuSavePictureClick();
  // The Calibration button's two items: a file chosen in a dialog, or none.
  void CalibrationFileClick();
  void NoCalibrationClick();
  const InputChoice& Input() const { return input_; }

 protected:
  MeasureResults& Results() override { return sweep_; }
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void ShowTexts();
  // The recording device's calibration, given to the sweep and shown.
  void TakeDevice();
  void ApplyInput();

  SineSweep sweep_;
  const RecordingDevices& recording_;
  SaveDialog& dialog_;
  InputChoice input_;
  QPushButton* btnCalibration_;
  QLineEdit* editFrequency_;
  QPushButton* btnStart_;
  QLabel* labCheck_;  // what the points are worth, beside the plot
};

}  // namespace brevanto
