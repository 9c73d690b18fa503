#pragma once
// The report window's station row: the unit's Serial (counted up after each
// run when asked), Operator and Lot, the limits file and the large PASS /
// FAIL against it, whether each run is kept in a store, and History, the
// last runs of that store. What it keeps and decides lives in
// store::StationModel; this panel shows it and forwards the user's edits.
//
// Storing a run and reading the history wait for the store, which on a
// server can take seconds: they run on a worker thread of their own, and
// Poll (the window's 100 ms refresh) shows what they brought back. While
// one runs the model is the worker's: the panel's fields are disabled and
// nothing else touches it.

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QWidget>
#include <functional>
#include <future>
#include <optional>
#include <string>

#include "engine/Prompter.h"
#include "report/ReportJson.h"
#include "store/StationModel.h"

namespace brevanto {

class StationPanel final : public QWidget {
  Q_OBJECT
 public:
  // Asks for a limits file to open; empty when the user cancelled.
  using ChooseFile = std::function<std::string()>;

  // The station's settings come from the program's settings file when the
  // window first opens and go back there on each edit, unless that file is
  // one the program can not use (CurrentSettingsFileProblem), which is then
  // left as it is.
  StationPanel(Prompter& prompter, ChooseFile chooseLimits, QWidget* parent = nullptr);
  ~StationPanel() override;

  // The serial, operator, lot and station the next run is saved with.
  report::Traceability Trace() const;

  // A report the window just finished: judged, stored when asked, and the
  // serial counted up, on the worker.
  void RunFinished(const report::Report& r, const report::ReportContext& context);
  // Shows what a finished job brought back; call it often (the window's
  // refresh). True while a job still runs.
  bool Poll();
  // Blocks until a running job is done (a test's, or the window closing).
  void Wait();

  void BtnLimitsClick();
  void BtnHistoryClick();
  // The history table, filled when its job is done; hidden until asked.
  QTableWidget* HistoryTable() { return history_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  struct JobResult {
    std::optional<store::FinishedRun> Run;
    std::optional<std::string> HistoryProblem;
    bool History = false;
  };

  void EditsChanged();
  void KeepSettings();
  void StartJob(std::function<JobResult()> job);
  void Show(const JobResult& done);
  void ShowVerdict();
  void ShowHistory();
  void ShowFields();

  Prompter& prompter_;
  ChooseFile chooseLimits_;
  store::StationModel model_;
  std::future<JobResult> job_;
  bool settingsRead_ = false;

  QLineEdit* serial_;
  QCheckBox* countUp_;
  QLineEdit* operator_;
  QLineEdit* lot_;
  QLabel* limits_;
  QPushButton* btnLimits_;
  QCheckBox* storeRuns_;
  QLineEdit* store_;
  QPushButton* btnHistory_;
  QLabel* verdict_;
  QTableWidget* history_;
};

}  // namespace brevanto
