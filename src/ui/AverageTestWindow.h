#pragma once
// TFSpectrumAverage: the spectrum averaging window. Start/Stop and the show
// switches live in SpectrumAveraging; this window shows the averaged plot and
// the count and forwards the user's actions.

#include <QCheckBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>

#include "engine/Engine.h"
#include "files/NumberFormat.h"
#include "graph/GraphState.h"
#include "measure/ExportFlow.h"
#include "measure/SpectrumAveraging.h"
#include "ui/TestPlotView.h"

namespace brevanto {

class AverageTestWindow final : public QMainWindow {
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

  AverageTestWindow(const Services& services, QWidget* owner);

  SpectrumAveraging& Model() { return averaging_; }
  TestPlotView& Plot() { return *plot_; }

  // The 100 ms refresh while averaging runs.
  void Refresh();
  void DrawSpecAverLn();

  void BtnStartClick();
  void ChBoxShow1Click();
  void ChBoxShow2Click();
  void menuSaveAsClick();
  void menuSavePictureClick();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildMenu();
  std::string Stamp();

  Engine& engine_;
  Prompter& prompter_;
  SaveDialog& dialog_;
  GraphState& graph_;
  FormatSettings format_;
  SpectrumAveraging averaging_;
  TestPlotView* plot_;
  QCheckBox* chBoxShow1_;
  QCheckBox* chBoxShow2_;
  QLineEdit* editN_;
  QPushButton* btnStart_;
};

}  // namespace brevanto
