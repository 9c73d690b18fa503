#pragma once
// TFormPropagation: the microphone localization window. The position rules
// live in Localization; this window shows its texts, forwards the speed box
// and runs the 100 ms Timer1 that updates the microphone position.

#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>

#include "engine/Engine.h"
#include "files/NumberFormat.h"
#include "measure/localization/Localization.h"

namespace brevanto {

class LocalizationWindow final : public QWidget {
  Q_OBJECT
 public:
  // `soundSpeed`: the stored setting the speed box changes.
  LocalizationWindow(Engine& engine, float& soundSpeed, Prompter& prompter, const FormatSettings& format,
                     QWidget* owner);

  Localization& Model() { return localization_; }
  bool Timer1Running() const { return timer1_.isActive(); }

  // The main 100 ms refresh: measure the pulse delay and show it.
  void Refresh();
  void Timer1Timer();
  void LabEditVelocityChange();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildPictures();

  Localization localization_;
  QLineEdit* labEditVelocity_;
  QLineEdit* editPulseDelay_;
  QLineEdit* labEditXi_;
  QLabel* labNoPulse_;
  QTimer timer1_;
};

}  // namespace brevanto
