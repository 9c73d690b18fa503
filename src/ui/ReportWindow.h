#pragma once
// The sound card report window: Start/Stop, the progress bar with the
// step's name, then the summary table (each figure with its grade) and the
// four plots; Save Report writes the HTML page and the JSON file beside it.
// The station row (StationPanel) names the unit, judges each run against a
// limits file and keeps it in a store when asked.
// The run, its report and its files live in ReportRun; this window shows
// them and forwards the user's actions. The analysis runs on a worker
// thread, so the window answers while it goes on and shows the report on
// the first refresh after it is done.

#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <array>

#include "engine/Engine.h"
#include "engine/Prompter.h"
#include "files/NumberFormat.h"
#include "measure/ExportFlow.h"
#include "measure/ReportRun.h"
#include "ui/StationPanel.h"

namespace brevanto {

class ReportWindow final : public QMainWindow {
  Q_OBJECT
 public:
  // `owner`: the main window, which the report window stays above;
  // `format`: the decimal separator of the figures shown.
  ReportWindow(Engine& engine, Prompter& prompter, SaveDialog& dialog, const FormatSettings& format,
               QWidget* owner = nullptr);

  ReportRun& Model() { return run_; }
  StationPanel& Station() { return *station_; }

  // The 100 ms refresh: the station's stored run or history when they are
  // in, the run's next step, then what it shows.
  void Refresh();
  void BtnStartClick();
  void BtnSaveClick();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void ShowProgress();
  void ShowReport();

  ReportRun run_;
  Prompter& prompter_;
  SaveDialog& dialog_;
  Engine& engine_;
  FormatSettings format_;
  bool shownResult_ = false;
  QPushButton* btnStart_;
  QPushButton* btnSave_;
  QProgressBar* progress_;
  QLabel* step_;
  QTableWidget* table_;
  StationPanel* station_;
  std::array<QLabel*, 4> plots_{};
};

}  // namespace brevanto
