/*
 * Builds the station row and keeps its fields in step with a StationModel. Edits and the limits
 * choice go into the model, are written to the settings file and are redrawn. Storing a finished
 * run and reading the history run one at a time as std::async jobs, with the panel disabled until
 * Poll or Wait collects the result and Show presents it. The settings are read from file on the
 * first show, unless the settings file has a problem.
 */
#include "ui/StationPanel.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QHeaderView>
#include <chrono>

#include "files/Settings.h"
#include "store/RunRecord.h"
#include "store/StoreTarget.h"

namespace brevanto {

namespace {

QString Text(const std::string& s) { return QString::fromStdString(s); }

// No verdict gives an empty text, so the verdict label and the history's Result cell stay blank.
QString PassText(const std::optional<bool>& pass) {
  if (!pass) return "";
  return *pass ? "PASS" : "FAIL";
}

}  // namespace

StationPanel::StationPanel(Prompter& prompter, ChooseFile chooseLimits, QWidget* parent)
    : QWidget(parent), prompter_(prompter), chooseLimits_(std::move(chooseLimits)), model_(store::StationSettings{}) {
  setObjectName("Station");
  serial_ = new QLineEdit(this);
  serial_->setObjectName("EditSerial");
  countUp_ = new QCheckBox("Count up", this);
  countUp_->setObjectName("CheckCountUp");
  countUp_->setToolTip("After each run the serial's last number goes up by one");
  operator_ = new QLineEdit(this);
  operator_->setObjectName("EditOperator");
  lot_ = new QLineEdit(this);
  lot_->setObjectName("EditLot");
  limits_ = new QLabel(this);
  limits_->setObjectName("LabLimits");
  btnLimits_ = new QPushButton("Limits...", this);
  btnLimits_->setObjectName("BtnLimits");
  btnLimits_->setToolTip("Choose a limits file; Cancel to judge against none");
  storeRuns_ = new QCheckBox("Store runs in", this);
  storeRuns_->setObjectName("CheckStore");
  store_ = new QLineEdit(this);
  store_->setObjectName("EditStore");
  store_->setPlaceholderText("the local results file");
  store_->setToolTip(
      "An SQLite file, or postgresql://user@host:port/db for a line of stations "
      "(the password from ~/.pgpass or PGPASSWORD)");
  btnHistory_ = new QPushButton("History", this);
  btnHistory_->setObjectName("BtnHistory");
  verdict_ = new QLabel(this);
  verdict_->setObjectName("LabVerdict");
  verdict_->setAlignment(Qt::AlignCenter);
  QFont big = verdict_->font();
  // The verdict font is 2.5 times the label's font size. A font set in pixels has no point size,
  // so its pixel size is scaled in integers: 13 px becomes 65 / 2 = 32.
  if (big.pointSizeF() > 0) {
    big.setPointSizeF(big.pointSizeF() * 2.5);
  } else {
    big.setPixelSize(big.pixelSize() * 5 / 2);
  }
  big.setBold(true);
  verdict_->setFont(big);
  // Wide enough for "FAIL" and half as much again, so the label keeps its width as the text
  // changes.
  verdict_->setMinimumWidth(verdict_->fontMetrics().horizontalAdvance("FAIL") * 3 / 2);

  history_ = new QTableWidget(0, 6, this);
  history_->setObjectName("History");
  history_->setHorizontalHeaderLabels({"Time", "Serial", "Station", "Operator", "Result", "Outside limits"});
  history_->horizontalHeader()->setSectionResizeMode(5, QHeaderView::Stretch);
  history_->verticalHeader()->hide();
  history_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  history_->hide();

  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->addWidget(new QLabel("Serial", this), 0, 0);
  grid->addWidget(serial_, 0, 1);
  grid->addWidget(countUp_, 0, 2);
  grid->addWidget(new QLabel("Operator", this), 0, 3);
  grid->addWidget(operator_, 0, 4);
  grid->addWidget(new QLabel("Lot", this), 0, 5);
  grid->addWidget(lot_, 0, 6);
  grid->addWidget(btnLimits_, 1, 0);
  grid->addWidget(limits_, 1, 1, 1, 2);
  grid->addWidget(storeRuns_, 1, 3);
  grid->addWidget(store_, 1, 4, 1, 2);
  grid->addWidget(btnHistory_, 1, 6);
  grid->addWidget(verdict_, 0, 7, 2, 1);
  grid->addWidget(history_, 2, 0, 1, 8);
  grid->setColumnStretch(1, 1);
  grid->setColumnStretch(4, 1);
  grid->setColumnStretch(6, 1);

  ShowFields();
  // editingFinished applies a field on Enter or on focus loss, not on each keystroke.
  for (QLineEdit* edit : {serial_, operator_, lot_, store_}) {
    connect(edit, &QLineEdit::editingFinished, this, [this] { EditsChanged(); });
  }
  for (QCheckBox* box : {countUp_, storeRuns_}) {
    connect(box, &QCheckBox::toggled, this, [this] { EditsChanged(); });
  }
  connect(btnLimits_, &QPushButton::clicked, this, [this] { BtnLimitsClick(); });
  connect(btnHistory_, &QPushButton::clicked, this, [this] { BtnHistoryClick(); });
}

// Waits, so the model outlives any job still working on it.
StationPanel::~StationPanel() { Wait(); }

void StationPanel::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The file is read once, and not while a job owns the model.
  if (settingsRead_ || job_.valid()) return;
  settingsRead_ = true;
  if (!CurrentSettingsFileProblem().empty()) return;
  if (const std::optional<std::string> why = model_.SetSettings(store::ReadStationSettings())) {
    prompter_.Message(*why);
  }
  ShowFields();
}

report::Traceability StationPanel::Trace() const {
  const store::StationSettings& s = model_.Settings();
  return {s.Serial, s.Operator, s.Lot, store::HostName()};
}

void StationPanel::ShowFields() {
  const store::StationSettings& s = model_.Settings();
  // Blocks the fields' signals while they are filled; otherwise setChecked would fire toggled and
  // write the settings back through EditsChanged.
  const QSignalBlocker blocks[] = {QSignalBlocker(serial_), QSignalBlocker(countUp_),   QSignalBlocker(operator_),
                                   QSignalBlocker(lot_),    QSignalBlocker(storeRuns_), QSignalBlocker(store_)};
  serial_->setText(Text(s.Serial));
  countUp_->setChecked(s.AutoIncrement);
  operator_->setText(Text(s.Operator));
  lot_->setText(Text(s.Lot));
  storeRuns_->setChecked(s.StoreRuns);
  // A password typed into a URL is used, never shown again.
  store_->setText(Text(store::UrlWithoutPassword(s.Store)));
  limits_->setText(s.LimitsPath.empty() ? "no limits" : QFileInfo(Text(s.LimitsPath)).fileName());
  limits_->setToolTip(Text(s.LimitsPath));
  ShowVerdict();
}

void StationPanel::ShowVerdict() {
  const std::optional<bool> pass = model_.HasLimits() ? model_.LastPass() : std::nullopt;
  verdict_->setText(PassText(pass));
  // Green for PASS, red for FAIL, and plain when there are no limits or no result yet.
  verdict_->setStyleSheet(!pass   ? ""
                          : *pass ? "color: white; background: #1a7f37;"
                                  : "color: white; background: #c62828;");
}

void StationPanel::EditsChanged() {
  if (job_.valid()) return;  // the fields are disabled meanwhile
  store::StationSettings s = model_.Settings();
  // Text is trimmed, so spaces around a serial do not count as a new value.
  s.Serial = serial_->text().trimmed().toStdString();
  s.AutoIncrement = countUp_->isChecked();
  s.Operator = operator_->text().trimmed().toStdString();
  s.Lot = lot_->text().trimmed().toStdString();
  s.StoreRuns = storeRuns_->isChecked();
  const std::string store = store_->text().trimmed().toStdString();
  // The field shows the URL without its password: unchanged, the one in use stays.
  if (store != store::UrlWithoutPassword(s.Store)) s.Store = store;
  // Nothing changed, for example when focus left a field untouched, so nothing is written or
  // shown.
  if (s == model_.Settings()) return;
  // A message from the model is shown, and the settings are still kept and redrawn.
  if (const std::optional<std::string> why = model_.SetSettings(s)) prompter_.Message(*why);
  KeepSettings();
  ShowFields();
}

void StationPanel::KeepSettings() {
  // A settings file the program could not read is not written over; the
  // main window has said why at start-up.
  if (!CurrentSettingsFileProblem().empty()) return;
  if (!store::WriteStationSettings(model_.Settings())) prompter_.Message("Can not save the station's settings");
}

void StationPanel::BtnLimitsClick() {
  if (job_.valid()) return;
  store::StationSettings s = model_.Settings();
  // Cancel returns empty, which clears the limits, so runs are judged against none.
  s.LimitsPath = chooseLimits_();
  if (s == model_.Settings()) return;
  if (const std::optional<std::string> why = model_.SetSettings(s)) prompter_.Message(*why);
  KeepSettings();
  ShowFields();
}

void StationPanel::BtnHistoryClick() {
  history_->show();
  StartJob([this] {
    JobResult done;
    done.History = true;
    done.HistoryProblem = model_.RefreshHistory();
    return done;
  });
}

void StationPanel::RunFinished(const report::Report& r, const report::ReportContext& context) {
  // Read here on the window thread; the worker refreshes the history only if the table is showing
  // and runs are stored.
  const bool refreshHistory = history_->isVisible();
  // The report and context are captured by value, so the job works on its own copies.
  StartJob([this, r, context, refreshHistory] {
    JobResult done;
    done.Run = model_.FinishRun(r, context);
    if (refreshHistory && model_.Settings().StoreRuns) {
      done.History = true;
      done.HistoryProblem = model_.RefreshHistory();
    }
    return done;
  });
}

void StationPanel::StartJob(std::function<JobResult()> job) {
  // One job at a time: the one asked now waits for the last.
  Wait();
  // Disabled so no edit reaches the model while the worker owns it.
  setEnabled(false);
  // std::launch::async runs the job on a new thread at once instead of deferring it to get().
  job_ = std::async(std::launch::async, std::move(job));
}

bool StationPanel::Poll() {
  if (!job_.valid()) return false;
  // A zero wait only checks: true means the job still runs, and the next refresh checks again.
  if (job_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return true;
  // get() leaves the future invalid, so later Polls return false at once and edits are accepted
  // again.
  Show(job_.get());
  return false;
}

void StationPanel::Wait() {
  if (!job_.valid()) return;
  // Poll then collects the result and shows it, enabling the panel again.
  job_.wait();
  Poll();
}

void StationPanel::Show(const JobResult& done) {
  setEnabled(true);
  if (done.Run) {
    // A store failure's text is shown as a message.
    if (!done.Run->StoreMessage.empty()) prompter_.Message(done.Run->StoreMessage);
    // The serial may have been counted up.
    if (model_.Settings().AutoIncrement) KeepSettings();
  }
  if (done.HistoryProblem) prompter_.Message(*done.HistoryProblem);
  ShowFields();
  if (done.History) ShowHistory();
}

void StationPanel::ShowHistory() {
  const std::vector<store::HistoryRun>& runs = model_.History();
  // One row per history run, in the model's order; the keys outside the limits are joined with
  // commas.
  history_->setRowCount(static_cast<int>(runs.size()));
  for (int row = 0; row < static_cast<int>(runs.size()); ++row) {
    const store::HistoryRun& run = runs[static_cast<size_t>(row)];
    QStringList outside;
    for (const std::string& key : run.Outside) outside << Text(key);
    const QString texts[] = {Text(run.Time),           Text(run.Trace.Serial), Text(run.Trace.Station),
                             Text(run.Trace.Operator), PassText(run.Pass),     outside.join(", ")};
    for (int column = 0; column < 6; ++column) history_->setItem(row, column, new QTableWidgetItem(texts[column]));
  }
  history_->resizeColumnsToContents();
}

}  // namespace brevanto
