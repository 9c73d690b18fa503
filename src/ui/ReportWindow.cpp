/*
 * Builds the report window's widgets and ties them to a ReportRun and a StationPanel. Start and
 * Stop go to the run. The window's refresh polls the station, steps the run and updates the
 * progress; when the run ends, it shows the table and plots and hands the result to the station.
 * Closing the window stops the run.
 */
#include "ui/ReportWindow.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPixmap>
#include <QVBoxLayout>

#include "report/ReportPlots.h"
#include "ui/MeasureWindowStyle.h"

namespace brevanto {

namespace {

// The value text comes from FigureNumber in the user's decimal separator. When the figure has a
// unit, a space and the unit follow; with no unit the bare number is shown.
QString ValueText(const report::Figure& f, const FormatSettings& format) {
  const std::string number = report::FigureNumber(f.Value, 4, format.DecimalSeparator);
  return QString::fromStdString(f.Unit.empty() ? number : number + " " + f.Unit);
}

}  // namespace

ReportWindow::ReportWindow(Engine& engine, Prompter& prompter, SaveDialog& dialog, const FormatSettings& format,
                           QWidget* owner)
    : QMainWindow(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                             Qt::WindowCloseButtonHint),
      run_(engine, AnalyseOnWorker()),
      prompter_(prompter),
      dialog_(dialog),
      engine_(engine),
      format_(format) {
  setObjectName("ReportWindow");
  setWindowTitle("Sound Card Report");
  ApplyMeasureWindowLook(*this);
  auto* client = new QWidget(this);
  setCentralWidget(client);
  auto* top = new QHBoxLayout;
  btnStart_ = new QPushButton("Start", client);
  btnStart_->setObjectName("BtnStart");
  btnSave_ = new QPushButton("Save Report...", client);
  btnSave_->setObjectName("BtnSave");
  // There is nothing to save until a run finishes without a refusal; ShowProgress turns the button
  // on then.
  btnSave_->setEnabled(false);
  auto* btnClose = new QPushButton("Close", client);
  progress_ = new QProgressBar(client);
  // The range 0 to 1000 maps a fraction to tenths of a percent, so a progress of 0.4567 shows as
  // 456.
  progress_->setRange(0, 1000);
  progress_->setTextVisible(false);
  step_ = new QLabel("Connect the output to the input, then Start.", client);
  step_->setObjectName("LabStep");
  step_->setMinimumWidth(260);
  top->addWidget(btnStart_);
  top->addWidget(progress_, 1);
  top->addWidget(step_);
  top->addWidget(btnSave_);
  top->addWidget(btnClose);

  table_ = new QTableWidget(0, 4, client);
  table_->setObjectName("Summary");
  table_->setHorizontalHeaderLabels({"Figure", "Channel", "Value", "Grade"});
  table_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
  table_->verticalHeader()->hide();
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setMinimumWidth(460);

  // A settings file the program could not read is left as it is.
  const bool keepSettings = engine.State().SettingsFileProblem.empty();
  station_ = new StationPanel(
      prompter, keepSettings,
      [this] {
        return QFileDialog::getOpenFileName(this, "Limits file", QString(), "Limits files (*.txt);;All files (*)")
            .toStdString();
      },
      client);

  auto* grid = new QGridLayout;
  // The plots fill a two-column grid: indexes 0 and 1 on the first row, 2 and 3 on the second.
  for (size_t i = 0; i < plots_.size(); ++i) {
    plots_[i] = new QLabel(client);
    plots_[i]->setFixedSize(report::PlotWidth, report::PlotHeight);
    grid->addWidget(plots_[i], static_cast<int>(i / 2), static_cast<int>(i % 2));
  }
  auto* body = new QHBoxLayout;
  body->addWidget(table_);
  body->addLayout(grid);
  auto* all = new QVBoxLayout(client);
  all->addLayout(top);
  all->addWidget(station_);
  all->addLayout(body);

  connect(btnStart_, &QPushButton::clicked, this, [this] { BtnStartClick(); });
  connect(btnSave_, &QPushButton::clicked, this, [this] { BtnSaveClick(); });
  connect(btnClose, &QPushButton::clicked, this, [this] { close(); });
  // Fills the table and plots once before any run, drawn from an empty report.
  ShowReport();
}

void ReportWindow::Refresh() {
  station_->Poll();
  // The station is polled first, so its jobs are collected even when no run is going.
  if (!run_.Running()) return;
  run_.Step();
  ShowProgress();
  // Reached only on the step that ends the run; later refreshes return above, so the report is
  // shown and passed to the station once.
  if (run_.Running()) return;
  ShowReport();
  if (run_.Result()) station_->RunFinished(*run_.Result(), run_.Context());
}

void ReportWindow::BtnStartClick() {
  // The button toggles. While a run is going it stops it; otherwise it starts a run with the
  // station's traceability, and any refusal text from Start is shown as a message.
  if (run_.Running()) {
    run_.Stop();
    step_->setText("Stopped");
  } else if (const auto refused = run_.Start(station_->Trace())) {
    prompter_.Message(*refused);
  }
  ShowProgress();
}

void ReportWindow::BtnSaveClick() {
  // The lambda writes the run's files at the path it is given.
  RunSave(dialog_, prompter_, ReportRun::SaveFilesRequest(), [this](const std::string& path) { run_.SaveFiles(path); });
}

void ReportWindow::ShowProgress() {
  btnStart_->setText(run_.Running() ? "Stop" : "Start");
  progress_->setValue(static_cast<int>(run_.Progress() * 1000));
  if (run_.Running()) step_->setText(QString::fromStdString(run_.StepName()));
  // Save is enabled only when stopped, with a result that carries no refusal.
  btnSave_->setEnabled(!run_.Running() && run_.Result() && !run_.Result()->Refusal);
}

void ReportWindow::ShowReport() {
  const report::Report empty;
  // With no result, an empty report is used, so the table clears and the plots draw without data.
  const report::Report& r = run_.Result() ? *run_.Result() : empty;
  if (r.Refusal) {
    step_->setText("Refused");
    prompter_.Message(*r.Refusal);
  } else if (run_.Result()) {
    // For example, two warnings give "Done, 2 warning(s)", and the tooltip lists each warning on
    // its own line.
    step_->setText(r.Warnings.empty() ? "Done" : QString("Done, %1 warning(s)").arg(r.Warnings.size()));
    QStringList warnings;
    for (const report::Warning& w : r.Warnings) warnings << QString::fromStdString(w.Text);
    step_->setToolTip(warnings.join("\n"));
  }
  table_->setRowCount(static_cast<int>(r.Figures.size()));
  for (int row = 0; row < static_cast<int>(r.Figures.size()); ++row) {
    const report::Figure& f = r.Figures[static_cast<size_t>(row)];
    const QString texts[] = {QString::fromStdString(f.Caption), QString::fromUtf8(report::ChannelName(f.Of).data()),
                             ValueText(f, format_), QString::fromUtf8(report::GradeText(f.Rating).data())};
    // New items are made on each call; setItem gives them to the table, which deletes the items
    // they replace.
    for (int column = 0; column < 4; ++column) table_->setItem(row, column, new QTableWidgetItem(texts[column]));
  }
  table_->resizeColumnsToContents();
  // The scheme is the UI thread's own setting, read without the lock.
  const GraphState graph = MeasurePlotGraph(engine_.State().ColorScheme);
  for (size_t i = 0; i < plots_.size(); ++i) {
    // Each plot gets a fresh canvas, drawn in ReportPlots order and turned into a pixmap for its
    // label.
    Canvas canvas(report::PlotWidth, report::PlotHeight);
    report::DrawReportPlot(canvas, r, report::ReportPlots()[i], graph);
    plots_[i]->setPixmap(QPixmap::fromImage(canvas.Image()));
  }
  ShowProgress();
}

void ReportWindow::closeEvent(QCloseEvent* event) {
  // The run is stopped and the buttons reset; the close is always accepted.
  run_.Stop();
  ShowProgress();
  event->accept();
}

}  // namespace brevanto
