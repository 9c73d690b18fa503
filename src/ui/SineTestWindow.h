#pragma once
// TFormSineTest: the sine sweep window. The sweep's rules live in SineSweep;
// this window shows its texts and the plot and forwards the user's actions.

#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>

#include "engine/Engine.h"
#include "files/NumberFormat.h"
#include "graph/GraphState.h"
#include "measure/ExportFlow.h"
#include "measure/SineSweep.h"
#include "ui/TestPlotView.h"

namespace brevanto {

class SineTestWindow final : public QMainWindow {
  Q_OBJECT
 public:
  struct Services {
    Engine& Bench;
    Prompter& Ask;
    SaveDialog& Dialog;
    GraphState& Graph;
    FormatSettings Format;
    StampSource Stamp;
  };

  SineTestWindow(const Services& services, QWidget* owner);

  SineSweep& Model() { return sweep_; }
  TestPlotView& Plot() { return *plot_; }

  // The 500 ms status timer, while a sweep runs and while none does.
  void StatusTick();
  void IdleTick();
  void DrawSineSweepLn();

  void BtnStartClick();
  void menuSaveClick();
  void menuSavePictureClick();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildMenu();
  void ShowTexts();
  std::string Stamp();

  Engine& engine_;
  Prompter& prompter_;
  SaveDialog& dialog_;
  GraphState& graph_;
  FormatSettings format_;
  SineSweep sweep_;
  TestPlotView* plot_;
  QLineEdit* editFrequency_;
  QPushButton* btnStart_;
};

}  // namespace brevanto
