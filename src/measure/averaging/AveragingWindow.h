#pragma once
// TFSpectrumAverage: the spectrum averaging window. Start/Stop, the show
// switches, the plot and the exports live in SpectrumAveraging; this window
// shows the plot and the count and forwards the user's actions.

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include "measure/averaging/SpectrumAveraging.h"
#include "ui/MeasurePlotWindow.h"

namespace brevanto {

class AveragingWindow final : public MeasurePlotWindow {
  Q_OBJECT
 public:
  AveragingWindow(const MeasurePlotServices& services, QWidget* owner);

  SpectrumAveraging& Model() { return averaging_; }

  // The 100 ms refresh while averaging runs.
  void Refresh();
  void DrawSpecAverLn();

  void BtnStartClick();
  void ChBoxShow1Click();
  void ChBoxShow2Click();
  void menuSaveAsClick();
  void menuSavePictureClick();

 protected:
  MeasureResults& Results() override { return averaging_; }
  void closeEvent(QCloseEvent* event) override;

 private:
  SpectrumAveraging averaging_;
  QCheckBox* chBoxShow1_;
  QCheckBox* chBoxShow2_;
  QLineEdit* editN_;
  QPushButton* btnStart_;
};

}  // namespace brevanto
