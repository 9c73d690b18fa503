/*
 * Lays out the sine sweep window at fixed pixel places and routes the user's actions and the timer
 * ticks to SineSweep. After each action or tick, the sweep's frequency text and Start caption are
 * copied back into the widgets. The status tick also redraws the plot.
 */
#include "ui/SineTestWindow.h"

#include <QCloseEvent>

#include "ui/TestWindowStyle.h"

namespace brevanto {

SineTestWindow::SineTestWindow(const TestPlotServices& services)
    : TestPlotWindow(services, Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint, QSize(678, 478)),
      sweep_(services.Bench, services.Ask, services.Stamp, services.Format) {
  setObjectName("TFormSineTest");
  setWindowTitle("Sine Sweep Test");
  QWidget* client = Client();
  Plot().setObjectName("ImageSine");
  PlaceLabel(client, 110, 449, "Frequency, Hz")->setObjectName("LabFrequency");
  editFrequency_ = PlaceEdit(client, 186, 441, 63, 24, "0000", 13);
  editFrequency_->setObjectName("EditFrequency");
  btnStart_ = PlaceButton(client, 280, 442, 70, 24, "Start", "Start");
  btnStart_->setObjectName("BtnStart");
  QPushButton* btnClose = PlaceButton(client, 378, 442, 70, 24, "Close", "Close");
  btnClose->setObjectName("BtnClose");
  connect(btnStart_, &QPushButton::clicked, this, [this] { BtnStartClick(); });
  connect(btnClose, &QPushButton::clicked, this, [this] { close(); });
  AddFileMenu(
      "Save As  Text File (*.csv)...", "menuSave", [this] { menuSaveClick(); }, [this] { menuSavePictureClick(); });
  FixSize();
}

void SineTestWindow::ShowTexts() {
  editFrequency_->setText(QString::fromStdString(sweep_.FrequencyText()));
  btnStart_->setText(QString::fromStdString(sweep_.StartCaption()));
}

void SineTestWindow::DrawSineSweepLn() { ShowPlot(); }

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

void SineTestWindow::menuSaveClick() { SaveTable(); }

void SineTestWindow::menuSavePictureClick() { SavePicture(); }

void SineTestWindow::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // Spontaneous shows, such as restoring from minimized, stop here. A show from the program draws
  // the plot and then calls the sweep's Show.
  if (event->spontaneous()) return;
  DrawSineSweepLn();
  sweep_.Show();
}

void SineTestWindow::closeEvent(QCloseEvent* event) {
  // The sweep may refuse the close, and the window then stays open.
  if (!sweep_.CloseQuery()) {
    event->ignore();
    return;
  }
  ShowTexts();
  event->accept();
}

}  // namespace brevanto
