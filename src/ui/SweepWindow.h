#pragma once
// TFormSineTest: the sine sweep window. The sweep's rules, plot and exports
// live in SineSweep; this window shows its texts and the plot and forwards
// the user's actions.

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "measure/SineSweep.h"
#include "ui/MeasurePlotWindow.h"

namespace brevanto {

class SweepWindow final : public MeasurePlotWindow {
  Q_OBJECT
 public:
  SweepWindow(const MeasurePlotServices& services, QWidget* owner);

  SineSweep& Model() { return sweep_; }

  // The 500 ms status timer, while a sweep runs and while none does.
  void StatusTick();
  void IdleTick();
  void DrawSineSweepLn();

  void BtnStartClick();
  // Closes with the main window: no question, a running sweep stops.
  void CloseWithOwner();
  void menuSaveClick();
  void menuSavePictureClick();

 protected:
  MeasureResults& Results() override { return sweep_; }
  void closeEvent(QCloseEvent* event) override;

 private:
  void ShowTexts();

  SineSweep sweep_;
  QLineEdit* editFrequency_;
  QPushButton* btnStart_;
  QLabel* labCheck_;  // what the points are worth, beside the plot
};

}  // namespace brevanto
