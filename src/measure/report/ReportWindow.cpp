/*
 * Builds the sound card report window and drives a ReportRun from it. The constructor lays out the
 * buttons, the input row, the format row, the station panel and a splitter holding the summary
 * table and the plot grid, then wires each button to its handler. Refresh, called on every tick
 * through ReportHandle, polls the station, follows the devices and the colour scheme while idle,
 * steps the run, and shows the report once the run has stopped running. Every view reads
 * run_.Result() and falls back to an empty report, so the table and the plots can be drawn before
 * any run. ReportWindowLine adds the window to the Tests menu through ReportHandle, which hands
 * the run the workbench's device layer, playback volume and stream timing.
 */
#include "measure/report/ReportWindow.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPixmap>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "app/Workbench.h"
#include "report/FigureText.h"
#include "report/ReportPlots.h"
#include "ui/MeasureWindowStyle.h"
#include "ui/MeasureWindowTable.h"
#include "ui/PictureMenu.h"

namespace brevanto {

namespace {

// Formats a figure's value for the table through report::PeopleText, using the user's decimal
// separator.
QString ValueText(const report::Figure& f, const FormatSettings& format) {
  return QString::fromStdString(report::PeopleText(f, format.DecimalSeparator));
}

}  // namespace

// run_ gets AnalyseOnWorker, so Step only starts the analysis and picks up its report on a later
// tick. display_, playback_ and recording_ are references into `bench`, so the bench must outlive
// the window.
ReportWindow::ReportWindow(const MeasureBench& bench, Prompter& prompter, SaveDialog& dialog,
                           const FormatSettings& format, QWidget* owner)
    : QMainWindow(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                             Qt::WindowCloseButtonHint),
      run_(bench, AnalyseOnWorker()),
      prompter_(prompter),
      dialog_(dialog),
      display_(bench.Display),
      playback_(bench.Playback),
      recording_(bench.Recording),
      format_(format),
      input_(prompter) {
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
  // Save stays disabled until a run ends with a report that is not a refusal; ShowProgress keeps
  // it so.
  btnSave_->setEnabled(false);
  auto* btnClose = new QPushButton("Close", client);
  progress_ = new QProgressBar(client);
  // The range 0..1000 lets ShowProgress scale the run's 0..1 progress by 1000 into whole steps, so
  // a progress of 0.4567 shows as 456.
  progress_->setRange(0, 1000);
  progress_->setTextVisible(false);
  step_ = new QLabel("Connect the output to the input, then Start.", client);
  step_->setObjectName("LabStep");
  step_->setMinimumWidth(200);
  top->addWidget(btnStart_);
  top->addWidget(progress_, 1);
  top->addWidget(step_);
  top->addWidget(btnSave_);
  top->addWidget(btnClose);

  auto* inputRow = new QHBoxLayout;
  btnCalibration_ = new QPushButton("Calibration...", client);
  btnCalibration_->setObjectName("BtnCalibration");
  auto* btnNoCalibration = new QPushButton("None", client);
  btnNoCalibration->setObjectName("BtnNoCalibration");
  calibration_ = new QLabel(client);
  calibration_->setObjectName("LabCalibration");
  calibration_->setMinimumWidth(120);
  fullScale_ = new QLineEdit(client);
  fullScale_->setObjectName("EditFullScale");
  fullScale_->setPlaceholderText("none");
  fullScale_->setMaximumWidth(80);
  btnCompare_ = new QPushButton("Compare with...", client);
  btnCompare_->setObjectName("BtnCompare");
  compared_ = new QLabel(client);
  compared_->setObjectName("LabCompared");
  inputRow->addWidget(btnCalibration_);
  inputRow->addWidget(btnNoCalibration);
  inputRow->addWidget(calibration_);
  inputRow->addWidget(new QLabel("Full scale, V RMS:", client));
  inputRow->addWidget(fullScale_);
  inputRow->addStretch(1);
  inputRow->addWidget(compared_);
  inputRow->addWidget(btnCompare_);

  // The conditions of the run the user sets, between the measuring input
  // and the station.
  auto* setupRow = new QHBoxLayout;
  // Adds a label and an empty combo box to the setup row and returns the box; ShowOffer fills it
  // later.
  const auto combo = [client, setupRow](const char* label, const char* name) {
    auto* box = new QComboBox(client);
    box->setObjectName(name);
    box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    setupRow->addWidget(new QLabel(label, client));
    setupRow->addWidget(box);
    return box;
  };
  rates_ = combo("Rate:", "ComboRate");
  formats_ = combo("Format:", "ComboFormat");
  outPairs_ = combo("Output channels:", "ComboOutPair");
  inPairs_ = combo("Input channels:", "ComboInPair");
  setupRow->addStretch(1);

  table_ = new QTableWidget(0, 4, client);
  table_->setObjectName("Summary");
  table_->setHorizontalHeaderLabels({"Figure", "Channel", "Value", "Grade"});
  table_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
  table_->verticalHeader()->hide();
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Narrower than its figures' captions: it scrolls sideways in a small window.
  table_->setMinimumWidth(240);

  // The second argument asks for a limits file path; a cancelled dialog gives an empty QString,
  // and so an empty string.
  station_ = new StationPanel(
      prompter,
      [this] {
        return QFileDialog::getOpenFileName(this, "Limits file", QString(), "Limits files (*.txt);;All files (*)")
            .toStdString();
      },
      client);

  // Two plots a row where the window is wide enough, one otherwise, shrunk
  // to the width there is; the rows beyond the window's height scroll.
  auto* plotArea = new PlotScrollArea(client);
  plotArea->setObjectName("PlotArea");
  plotArea->setWidgetResizable(true);
  // The plots always fit its width: never narrower than the least plot.
  plotArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // There is one cell for each entry of report::ReportPlots(), in that order. The readout, the
  // picture menu and DrawPlots all use a cell's index as the index into that list.
  plots_ = new PlotGrid(static_cast<int>(report::ReportPlots().size()), {report::PlotWidth, report::PlotHeight});
  plots_->setObjectName("Plots");
  // Widened past their own size, the plots are drawn again at a larger scale.
  plots_->SetRedraw([this] { DrawPlots(); });
  // Reads the value under the cursor in plot `index`. It uses the current result, or an empty
  // report before there is one, with the compared report passed as overlay B.
  plots_->SetReadout([this](size_t index, QPoint at) {
    const report::Report empty;
    const std::optional<report::PlotOverlay> overlay =
        overlay_ ? std::optional<report::PlotOverlay>({overlay_->Record, "A", "B"}) : std::nullopt;
    return report::PlotReadout(run_.Result() ? *run_.Result() : empty, report::ReportPlots().at(index), at.x(), at.y(),
                               overlay ? &*overlay : nullptr);
  });
  // Finds the cell under the click and offers that plot's image and title; a click outside every
  // cell gives an empty Picture.
  new PictureMenu(*plots_, dialog_, prompter_, [this](QPoint at) {
    for (size_t i = 0; i < report::ReportPlots().size(); ++i) {
      if (plots_->CellRect(i).contains(at))
        return PictureMenu::Picture{plots_->Image(i), report::ReportPlots()[i].Title};
    }
    return PictureMenu::Picture{};
  });
  plotArea->setWidget(plots_);
  // The minimum width is the grid's least width plus a vertical scroll bar and both frame edges.
  // With the horizontal bar off, this keeps the plots from ever being clipped.
  plotArea->setMinimumWidth(plots_->minimumSizeHint().width() + plotArea->verticalScrollBar()->sizeHint().width() +
                            2 * plotArea->frameWidth());
  auto* body = new QSplitter(Qt::Horizontal, client);
  body->setObjectName("Body");
  body->setChildrenCollapsible(false);
  body->addWidget(table_);
  body->addWidget(plotArea);
  body->setStretchFactor(1, 1);
  // The starting sizes are 380 px for the table and, for the plots, room for two side by side plus
  // 24 px.
  body->setSizes({380, 2 * report::PlotWidth + 24});
  auto* all = new QVBoxLayout(client);
  all->addLayout(top);
  all->addLayout(inputRow);
  all->addLayout(setupRow);
  all->addWidget(station_);
  all->addWidget(body, 1);

  connect(btnStart_, &QPushButton::clicked, this, [this] { BtnStartClick(); });
  connect(btnSave_, &QPushButton::clicked, this, [this] { BtnSaveClick(); });
  connect(btnClose, &QPushButton::clicked, this, [this] { close(); });
  connect(btnCalibration_, &QPushButton::clicked, this, [this] { BtnCalibrationClick(); });
  connect(btnNoCalibration, &QPushButton::clicked, this, [this] { BtnNoCalibrationClick(); });
  connect(fullScale_, &QLineEdit::editingFinished, this, [this] { EditFullScaleDone(); });
  connect(btnCompare_, &QPushButton::clicked, this, [this] { BtnCompareClick(); });
  // Shows the state with no result: an empty table, plots drawn from an empty report, and Start
  // enabled.
  ShowReport();
}

// Step is called only while a run goes on. When a Step ends the run, ShowReport runs once and any
// result, a refusal included, goes to the station. A run stopped by BtnStartClick is no longer
// running when the next tick comes, so no report is shown for it here.
void ReportWindow::Refresh() {
  station_->Poll();
  // The devices may be chosen again in the main window meanwhile.
  if (!run_.Running()) ShowOffer();
  // The plots follow a change of the colour scheme, run or no run.
  if (display_.ColorScheme != shownScheme_) ShowFiguresAndPlots();
  if (!run_.Running()) return;
  run_.Step();
  ShowProgress();
  if (run_.Running()) return;
  ShowReport();
  if (run_.Result()) station_->RunFinished(*run_.Result(), run_.Context());
}

// The Start button becomes Stop while a run goes on. Before starting, the recording device is
// taken again, so that the calibration and the format offer (which Choice reads) match the devices
// chosen now. A refusal is shown to the user.
void ReportWindow::BtnStartClick() {
  if (run_.Running()) {
    run_.Stop();
    step_->setText("Stopped");
    return ShowProgress();
  }
  TakeDevice();
  if (const auto refused = run_.Start(station_->Trace(), Choice())) {
    prompter_.Message(*refused);
  }
  ShowProgress();
}

void ReportWindow::BtnSaveClick() {
  // Asks for a path through RunSave, then writes the current result's HTML and JSON there.
  RunSave(dialog_, prompter_, ReportRun::SaveFilesRequest(), [this](const std::string& path) { run_.SaveFiles(path); });
}

void ReportWindow::TakeDevice() {
  // The device lists are the window thread's own.
  input_.SetDevice(recording_.RecDeviceName[ReportRun::Slot]);
  // ApplyInput passes the device's remembered calibration to the run and redraws; ShowOffer then
  // rebuilds the format row for the devices now chosen.
  ApplyInput();
  ShowOffer();
}

namespace {

// The range the device `index` of `caps` takes; unknown for one not listed.
FormatRange TakesOf(const std::array<DeviceCaps, CapsRecords>& caps, int count, int index) {
  // Reads the record for device `index` at position `index + 1`. An index with no caps record, or
  // one not below `count`, gives a default FormatRange.
  return HasCapsRecord(index) && index < count ? caps[static_cast<size_t>(index + 1)].Takes : FormatRange{};
}

// Fills `box` with `texts` and their `values`' indices, keeping the value
// chosen where it is still among them, else the first (the default).
template <typename T>
void Fill(QComboBox& box, const std::vector<T>& values, const std::vector<T>& before, const QStringList& texts) {
  // The choice is matched by value, not by position. With `before` rates {44100, 48000} and 48000
  // chosen (index 1), new `values` {48000, 96000} select index 0. No choice (-1), or a value no
  // longer offered, falls back to index 0.
  const int chosen = box.currentIndex();
  int at = 0;
  if (chosen >= 0 && chosen < static_cast<int>(before.size())) {
    const auto found = std::find(values.begin(), values.end(), before[static_cast<size_t>(chosen)]);
    if (found != values.end()) at = static_cast<int>(found - values.begin());
  }
  // clear() resets the current index, which is why the chosen index is read above, before it.
  box.clear();
  box.addItems(texts);
  box.setCurrentIndex(at);
}

template <typename T, typename Name>
QStringList Texts(const std::vector<T>& values, Name name) {
  QStringList texts;
  for (const T& v : values) texts << QString::fromStdString(name(v));
  return texts;
}

}  // namespace

void ReportWindow::ShowOffer() {
  const ReportFormatOffer offer =
      OfferFor(TakesOf(playback_.OutCaps, playback_.OutDeviceCount, playback_.PlaybackDeviceIndex),
               TakesOf(recording_.InCaps, recording_.InDeviceCount, recording_.RecDeviceIndex2));
  // An unchanged offer leaves the boxes alone. The count check still makes the first call fill the
  // empty boxes, even when the new offer compares equal to the default offer_.
  if (offer == offer_ && rates_->count() > 0) return;
  Fill(*rates_, offer.Rates, offer_.Rates, Texts(offer.Rates, RateText));
  Fill(*formats_, offer.Formats, offer_.Formats, Texts(offer.Formats, FormatText));
  Fill(*outPairs_, offer.OutPairs, offer_.OutPairs, Texts(offer.OutPairs, PairText));
  Fill(*inPairs_, offer.InPairs, offer_.InPairs, Texts(offer.InPairs, PairText));
  // offer_ is replaced only after the fills, because Fill looks up each old index in the previous
  // offer's lists.
  offer_ = offer;
}

ReportFormatChoice ReportWindow::Choice() const {
  const auto at = [](const QComboBox& box, const auto& values) {
    const int i = box.currentIndex();
    // An index outside the list, such as -1 on an empty box, falls back to the first value.
    return values.at(i >= 0 && i < static_cast<int>(values.size()) ? static_cast<size_t>(i) : 0);
  };
  return {at(*rates_, offer_.Rates), at(*formats_, offer_.Formats), at(*outPairs_, offer_.OutPairs),
          at(*inPairs_, offer_.InPairs)};
}

void ReportWindow::ApplyInput() {
  // The run gets the calibration first, so ShowFiguresAndPlots below draws the result with it
  // applied.
  run_.SetInputCalibration(input_.Input(), input_.CalibrationName());
  const std::string name = input_.CalibrationName();
  calibration_->setText(QString::fromStdString(name.empty() ? "No calibration" : name));
  calibration_->setToolTip(QString::fromStdString(input_.CalibrationPath()));
  // The full-scale text is written with the user's decimal separator, the same one
  // EditFullScaleDone parses it with.
  fullScale_->setText(QString::fromStdString(input_.FullScaleText(format_.DecimalSeparator)));
  ShowFiguresAndPlots();
}

void ReportWindow::BtnCalibrationClick() {
  const auto path = dialog_.AskOpenPath("Calibration File", "Calibration files (*.txt *.cal *.frd);;All files (*)");
  // A cancelled dialog, or a file that ChooseCalibration rejects, leaves the current calibration
  // and display untouched.
  if (path && input_.ChooseCalibration(*path)) ApplyInput();
}

void ReportWindow::BtnNoCalibrationClick() {
  // An empty path chooses no calibration; its return value is not checked.
  input_.ChooseCalibration("");
  ApplyInput();
}

void ReportWindow::EditFullScaleDone() {
  input_.SetFullScale(fullScale_->text().toStdString(), format_.DecimalSeparator);
  // A voltage refused shows the one kept again.
  ApplyInput();
}

void ReportWindow::BtnCompareClick() {
  // The same button toggles: with a comparison drawn, it ends it without asking for a file.
  if (overlay_) {
    overlay_.reset();
  } else {
    const auto path = dialog_.AskOpenPath("Compare With", "Reports (*.json);;All files (*)");
    if (!path) return;
    try {
      overlay_ = report::ReadSavedReport(*path);
      overlayName_ = std::filesystem::path(*path).filename().string();
    } catch (const std::invalid_argument& e) {
      prompter_.Message("The report " + *path + " can not be compared: " + e.what());
      return;
    }
  }
  // In both branches, the button text, the label and the plots follow overlay_.
  btnCompare_->setText(overlay_ ? "End Comparison" : "Compare with...");
  compared_->setText(overlay_ ? QString::fromStdString("B: " + overlayName_) : QString());
  ShowFiguresAndPlots();
}

void ReportWindow::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // Before the user can start a run, so the loop has settled by then.
  if (useTimed_) useTimed_(true);
  // Only while idle: a run that is going on keeps the devices and the calibration it started with.
  if (!run_.Running()) TakeDevice();
}

void ReportWindow::ShowProgress() {
  btnStart_->setText(run_.Running() ? "Stop" : "Start");
  // The format boxes are locked during a run, because the run's choice is fixed at Start.
  for (QComboBox* box : {rates_, formats_, outPairs_, inPairs_}) box->setEnabled(!run_.Running());
  progress_->setValue(static_cast<int>(run_.Progress() * 1000));
  // The step name is copied only while running, so "Stopped", "Done" or "Refused", set elsewhere,
  // stay in place.
  if (run_.Running()) step_->setText(QString::fromStdString(run_.StepName()));
  btnSave_->setEnabled(!run_.Running() && run_.Result() && !run_.Result()->Refusal);
}

void ReportWindow::ShowReport() {
  const report::Report empty;
  const report::Report& r = run_.Result() ? *run_.Result() : empty;
  // A refusal is shown to the user as a message. With no result yet, neither branch runs and the
  // step label keeps its text.
  if (r.Refusal) {
    step_->setText("Refused");
    prompter_.Message(*r.Refusal);
  } else if (run_.Result()) {
    // For example, a report with 2 warnings reads "Done, 2 warning(s)" and lists both texts, one
    // per line, in the tooltip.
    step_->setText(r.Warnings.empty() ? "Done" : QString("Done, %1 warning(s)").arg(r.Warnings.size()));
    QStringList warnings;
    for (const report::Warning& w : r.Warnings) warnings << QString::fromStdString(w.Text);
    step_->setToolTip(warnings.join("\n"));
  }
  ShowFiguresAndPlots();
  ShowProgress();
}

void ReportWindow::ShowFiguresAndPlots() {
  const report::Report empty;
  const report::Report& r = run_.Result() ? *run_.Result() : empty;
  // The rows are rebuilt from scratch each time. setItem takes ownership of each new item and
  // deletes the one it replaces.
  table_->setRowCount(static_cast<int>(r.Figures.size()));
  for (int row = 0; row < static_cast<int>(r.Figures.size()); ++row) {
    const report::Figure& f = r.Figures[static_cast<size_t>(row)];
    const QString texts[] = {QString::fromStdString(f.Caption), QString::fromUtf8(report::ChannelName(f.Of).data()),
                             ValueText(f, format_), QString::fromUtf8(report::GradeText(f.Rating).data())};
    for (int column = 0; column < 4; ++column) table_->setItem(row, column, new QTableWidgetItem(texts[column]));
  }
  table_->resizeColumnsToContents();
  DrawPlots();
}

void ReportWindow::DrawPlots() {
  const report::Report empty;
  const report::Report& r = run_.Result() ? *run_.Result() : empty;
  // The scheme is the UI thread's own setting, read without the lock.
  shownScheme_ = display_.ColorScheme;
  const GraphState graph = MeasurePlotGraph(shownScheme_);
  const std::optional<report::PlotOverlay> overlay =
      overlay_ ? std::optional<report::PlotOverlay>({overlay_->Record, "A", "B"}) : std::nullopt;
  for (size_t i = 0; i < report::ReportPlots().size(); ++i) {
    // Each plot is drawn at the grid's picture scale, so a widened grid (SetRedraw) gets sharper
    // images rather than stretched ones.
    Canvas canvas(report::PlotWidth, report::PlotHeight, plots_->PictureScale());
    report::DrawReportPlot(canvas, r, report::ReportPlots()[i], graph, overlay ? &*overlay : nullptr);
    plots_->SetImage(i, canvas.Image());
  }
}

void ReportWindow::CloseWithOwner() {
  // The flag holds only during this close() call. It lets closeEvent skip the question and leave
  // the stream timing as it is.
  closingWithOwner_ = true;
  close();
  closingWithOwner_ = false;
}

void ReportWindow::closeEvent(QCloseEvent* event) {
  // Closing during a run needs the user's confirmation unless the main window is closing; ignoring
  // the event keeps both the window and the run.
  if (run_.Running() && !closingWithOwner_ &&
      !prompter_.Confirm("The report is not finished: closing stops it and drops what it measured.\nClose?")) {
    event->ignore();
    return;
  }
  // Stop is called whether or not a run goes on. Stream timing is switched off only when the user
  // closes this window.
  run_.Stop();
  ShowProgress();
  event->accept();
  // The program ending closes the devices anyway.
  if (useTimed_ && !closingWithOwner_) useTimed_(false);
}

namespace {

// Steps on every refresh; the report plays its own stimulus, so opening
// leaves the generator's mode as it is.
class ReportHandle final : public MeasureWindowHandle {
 public:
  // Wires the run to the workbench: its device layer for other formats, the playback volume read
  // from the output, and the timed-streams switch. These lambdas hold references to the workbench
  // and its output.
  ReportHandle(const MeasureWindowServices& services, QWidget* owner)
      : window_(services.Plot.Bench, services.Plot.Ask, services.Plot.Dialog, services.Plot.Format, owner) {
    window_.Model().SetFormatRoad(services.Workbench.Layer());
    window_.Model().SetPlaybackVolume(
        [&out = services.Workbench.Out()](const DeviceState& d) { return out.GetPlaybackVolume(d); });
    window_.SetStreamTiming([&workbench = services.Workbench](bool timed) { workbench.UseTimedStreams(timed); });
  }
  QWidget& Widget() override { return window_; }
  // This is true on every tick, so a run advances each time and the idle window still polls the
  // station and follows the devices.
  bool RefreshDue() override { return true; }
  void Refresh() override { window_.Refresh(); }
  // The report plays its own stimulus while it runs; the window open
  // between runs leaves the generator to the user.
  bool HoldsGenerator() override { return window_.Model().Running(); }
  void CloseWithOwner() override { window_.CloseWithOwner(); }

 private:
  ReportWindow window_;
};

}  // namespace

// The menu entry for the window: placed third in Tests, after a separator, and marked as needing
// devices.
MeasureWindowLine ReportWindowLine() {
  return {.Entry = {.MenuText = "Sound Card Report...",
                    .ActionName = "menuSoundCardReport",
                    .Menu = MeasureMenu::Tests,
                    .MenuOrder = 3,
                    .SeparatorBefore = true,
                    .NeedsDevices = true},
          .Icon = QStyle::SP_FileDialogInfoView,
          .Make = [](const MeasureWindowServices& services, QWidget* owner) {
            return std::make_unique<ReportHandle>(services, owner);
          }};
}

}  // namespace brevanto
