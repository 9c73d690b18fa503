#include "ui/SineTestWindow.h"

#include <QCloseEvent>
#include <QMenuBar>

#include "files/AtomicFile.h"
#include "files/CsvExport.h"
#include "graph/BitmapFile.h"
#include "graph/Plots.h"
#include "ui/TestWindowStyle.h"

namespace brevanto {

SineTestWindow::SineTestWindow(const Services& services, QWidget* owner)
    : QMainWindow(owner, Qt::Window | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint |
                             Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                             Qt::WindowCloseButtonHint),
      engine_(services.Bench),
      prompter_(services.Ask),
      dialog_(services.Dialog),
      graph_(services.Graph),
      format_(services.Format),
      sweep_(services.Bench, services.Ask, services.Stamp, services.Format) {
  setObjectName("TFormSineTest");
  setWindowTitle("Sine Sweep Test");
  ApplyTestWindowLook(*this);
  auto* client = new QWidget(this);
  client->setFixedSize(678, 478);
  setCentralWidget(client);

  plot_ = new TestPlotView(client);
  plot_->setObjectName("ImageSine");
  PlaceLabel(client, 110, 449, "Frequency, Hz")->setObjectName("LabFrequency");
  editFrequency_ = PlaceEdit(client, 186, 441, 63, 24, "0000", 13);
  editFrequency_->setObjectName("EditFrequency");
  btnStart_ = PlaceButton(client, 280, 442, 70, 24, "Start", "Start");
  btnStart_->setObjectName("BtnStart");
  QPushButton* btnClose = PlaceButton(client, 378, 442, 70, 24, "Close", "Close");
  btnClose->setObjectName("BtnClose");
  connect(btnStart_, &QPushButton::clicked, this, [this] { BtnStartClick(); });
  connect(btnClose, &QPushButton::clicked, this, [this] { close(); });
  BuildMenu();
  adjustSize();
  setFixedSize(size());
}

void SineTestWindow::BuildMenu() {
  QMenu* file = menuBar()->addMenu("File");
  QAction* save = file->addAction("Save As  Text File (*.csv)...");
  save->setObjectName("menuSave");
  QAction* picture = file->addAction("Save As Windows Bitmap (*.bmp)...");
  picture->setObjectName("menuSavePicture");
  connect(save, &QAction::triggered, this, [this] { menuSaveClick(); });
  connect(picture, &QAction::triggered, this, [this] { menuSavePictureClick(); });
}

void SineTestWindow::ShowTexts() {
  editFrequency_->setText(QString::fromStdString(sweep_.FrequencyText()));
  btnStart_->setText(QString::fromStdString(sweep_.StartCaption()));
}

void SineTestWindow::DrawSineSweepLn() {
  {
    auto lock = engine_.Lock();
    SignalState& s = engine_.State();
    ApplyColorScheme(s, graph_);
    SetTestPlotFrame(graph_);
    brevanto::DrawSineSweepLn(plot_->GetCanvas(), s, graph_);
  }
  plot_->ShowCanvas();
}

void SineTestWindow::StatusTick() {
  sweep_.StatusTick();
  DrawSineSweepLn();
  ShowTexts();
}

void SineTestWindow::IdleTick() {
  sweep_.IdleTick();
  ShowTexts();
}

void SineTestWindow::BtnStartClick() {
  sweep_.ToggleStart();
  ShowTexts();
}

std::string SineTestWindow::Stamp() {
  auto lock = engine_.Lock();
  return engine_.State().TestStamp;
}

void SineTestWindow::menuSaveClick() {
  RunSave(dialog_, prompter_, SweepCsvRequest(Stamp()), [this](const std::string& path) {
    std::string text;
    {
      auto lock = engine_.Lock();
      text = SweepCsvText(engine_.State(), format_);
    }
    ReplaceFileContent(path, text);
  });
}

void SineTestWindow::menuSavePictureClick() {
  RunSave(dialog_, prompter_, SweepBitmapRequest(Stamp()),
          [this](const std::string& path) { SaveBitmapFile(plot_->GetCanvas(), path); });
}

void SineTestWindow::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (event->spontaneous()) return;
  DrawSineSweepLn();
  sweep_.Show();
}

void SineTestWindow::closeEvent(QCloseEvent* event) {
  if (!sweep_.CloseQuery()) {
    event->ignore();
    return;
  }
  ShowTexts();
  event->accept();
}

}  // namespace brevanto
