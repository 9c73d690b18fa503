#pragma once
// TFSpectrumAverage: the spectrum averaging window. Start/Stop, the show
// switches, the plot and the exports live in SpectrumAveraging; this window
// shows the plot and the count and forwards the user's actions.

#include <array>

#include <QCheckBox>
#include <QLabel>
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

  // The display's colour scheme is not the one the plot and legend show.
  bool SchemeChanged() const { return averaging_.ColorScheme() != shownScheme_; }

 protected:
  MeasureResults& Results() override { return averaging_; }
  void closeEvent(QCloseEvent* event) override;

 private:
  SpectrumAveraging averaging_;
  QCheckBox* chBoxShow1_;
  QCheckBox* chBoxShow2_;
  QLineEdit* editN_;
  QPushButton* btnStart_;
  // The legend: a colour swatch and a name per curve, in the plot's order.
  std::array<QLabel*, 4> swatches_{};
  std::array<QLabel*, 4> names_{};
  int shownScheme_ = 0;

  void ShowLegend();
};

}  // namespace brevanto
