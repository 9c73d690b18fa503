/*
 * The spectrum averaging window: a fixed-size window with a plot, two show switches, a sample
 * count, and Start and Close buttons. User actions go to the SpectrumAveraging model in
 * averaging_. The plot is redrawn from the engine's SignalState while the engine lock is held.
 * Refresh, called from outside, redraws the plot and copies the model's count into the edit. The
 * File menu saves the averaged spectra as CSV, or the plot as a bitmap, each named by the current
 * test stamp.
 */
#include "ui/AverageTestWindow.h"

#include <algorithm>

#include <QCloseEvent>
#include <QMenuBar>

#include "files/AtomicFile.h"
#include "files/CsvExport.h"
#include "graph/BitmapFile.h"
#include "graph/Plots.h"
#include "ui/TestWindowStyle.h"

namespace brevanto {

namespace {

QCheckBox* PlaceCheckBox(QWidget* parent, int x, int y, int w, int h, const QString& text) {
  auto* box = new QCheckBox(text, parent);
  // Never narrower than its text: fonts standing in for Tahoma run wider.
  box->setGeometry(x, y, std::max(w, box->sizeHint().width()), h);
  box->setChecked(true);
  return box;
}

}  // namespace

// The window keeps references to the engine, prompter, dialog and graph state, so those objects
// must outlive it. The averaging model is built on the same engine and stamp source.
AverageTestWindow::AverageTestWindow(const Services& services, QWidget* owner)
    : QMainWindow(owner, Qt::Window | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint |
                             Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      engine_(services.Bench),
      prompter_(services.Ask),
      dialog_(services.Dialog),
      graph_(services.Graph),
      format_(services.Format),
      averaging_(services.Bench, services.Stamp) {
  setObjectName("TFSpectrumAverage");
  setWindowTitle("Spectrum Averaging");
  ApplyTestWindowLook(*this);
  auto* client = new QWidget(this);
  client->setFixedSize(679, 475);
  setCentralWidget(client);

  plot_ = new TestPlotView(client);
  plot_->setObjectName("ImageAverage");
  chBoxShow1_ = PlaceCheckBox(client, 8, 440, 103, 23, "Show Generator");
  chBoxShow1_->setObjectName("ChBoxShow1");
  chBoxShow2_ = PlaceCheckBox(client, 117, 440, 142, 23, "Show Recording Device");
  chBoxShow2_->setObjectName("ChBoxShow2");
  QLabel* samples = PlaceLabel(client, 274, 444, "Samples");
  samples->setObjectName("LabSamples");
  editN_ = PlaceEdit(client, 319, 441, 69, 21, "0");
  editN_->setObjectName("EditN");
  editN_->setToolTip("Samples");
  btnStart_ = PlaceButton(client, 404, 439, 70, 25, "Start", "Start Averaging");
  btnStart_->setObjectName("BtnStart");
  QPushButton* btnClose = PlaceButton(client, 488, 439, 70, 25, "Close", "Close");
  btnClose->setObjectName("BtnClose");

  connect(chBoxShow1_, &QCheckBox::clicked, this, [this] { ChBoxShow1Click(); });
  connect(chBoxShow2_, &QCheckBox::clicked, this, [this] { ChBoxShow2Click(); });
  connect(btnStart_, &QPushButton::clicked, this, [this] { BtnStartClick(); });
  connect(btnClose, &QPushButton::clicked, this, [this] { close(); });
  BuildMenu();
  // adjustSize followed by setFixedSize locks the window at the size that the 679 x 475 client and
  // the menu bar give, so it cannot be resized.
  adjustSize();
  setFixedSize(size());
}

void AverageTestWindow::BuildMenu() {
  QMenu* file = menuBar()->addMenu("File");
  QAction* save = file->addAction("Save As Text File (*.csv)...");
  save->setObjectName("menuSaveAs");
  QAction* picture = file->addAction("Save As Windows Bitmap (*.bmp)...");
  picture->setObjectName("menuSavePicture");
  connect(save, &QAction::triggered, this, [this] { menuSaveAsClick(); });
  connect(picture, &QAction::triggered, this, [this] { menuSavePictureClick(); });
}

void AverageTestWindow::DrawSpecAverLn() {
  {
    // The tick folds spectra into the averages; draw them whole.
    auto lock = engine_.Lock();
    SignalState& s = engine_.State();
    ApplyColorScheme(s, graph_);
    SetTestPlotFrame(graph_);
    brevanto::DrawSpecAverLn(plot_->GetCanvas(), s, graph_);
  }
  // ShowCanvas runs after the lock's scope has closed, so presenting the picture does not hold the
  // engine lock.
  plot_->ShowCanvas();
}

// The plot is drawn before averaging_.Refresh runs, and the count text is read only after it.
void AverageTestWindow::Refresh() {
  DrawSpecAverLn();
  averaging_.Refresh();
  editN_->setText(QString::fromStdString(averaging_.CountText()));
}

// The caption is read from the model after the toggle, so it follows the model's new state.
void AverageTestWindow::BtnStartClick() {
  averaging_.ToggleStart();
  btnStart_->setText(QString::fromStdString(averaging_.StartCaption()));
}

void AverageTestWindow::ChBoxShow1Click() {
  averaging_.SetShowGenerator(chBoxShow1_->isChecked());
  DrawSpecAverLn();
}

void AverageTestWindow::ChBoxShow2Click() {
  averaging_.SetShowRecordingDevice(chBoxShow2_->isChecked());
  DrawSpecAverLn();
}

std::string AverageTestWindow::Stamp() {
  auto lock = engine_.Lock();
  return engine_.State().TestStamp;
}

void AverageTestWindow::menuSaveAsClick() {
  // The CSV text is built while the lock is held and written after the lock is released, so the
  // file write does not block the engine while it runs.
  RunSave(dialog_, prompter_, AverageCsvRequest(Stamp()), [this](const std::string& path) {
    std::string text;
    {
      auto lock = engine_.Lock();
      const SignalState& s = engine_.State();
      text = AverageCsvText(s.AvgSpectra, s.RecDeviceName[2], format_);
    }
    ReplaceFileContent(path, text);
  });
}

void AverageTestWindow::menuSavePictureClick() {
  RunSave(dialog_, prompter_, AverageBitmapRequest(Stamp()),
          [this](const std::string& path) { SaveBitmapFile(plot_->GetCanvas(), path); });
}

// Spontaneous show events come from the window system, for instance on restore. Only a show that
// the program requests redraws the plot and tells the model.
void AverageTestWindow::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (event->spontaneous()) return;
  DrawSpecAverLn();
  averaging_.Show();
}

// The model is told to close and the Start caption is reset from it, so a reopened window shows a
// current caption. The close is always accepted.
void AverageTestWindow::closeEvent(QCloseEvent* event) {
  averaging_.Close();
  btnStart_->setText(QString::fromStdString(averaging_.StartCaption()));
  event->accept();
}

}  // namespace brevanto
