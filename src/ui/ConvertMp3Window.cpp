/*
 * The MP3 conversion window: an application-modal, fixed-size dialog whose bit-rate box, mode box
 * and file label are bound to the Mp3Converter in converter_. Showing the window reads the
 * recorder's last recording path under the engine lock, lets the converter fill in the boxes, and
 * starts a 100 ms timer. Convert copies the boxes' texts into the converter and starts it. The
 * timer polls Busy to keep the wait cursor and the Cancel button in step. The file also supplies
 * the table line that puts the window in the File menu.
 */
#include "ui/ConvertMp3Window.h"

#include <QApplication>
#include <QCloseEvent>

#include "ui/MeasureWindowStyle.h"
#include "ui/MeasureWindowTable.h"

namespace brevanto {

namespace {

// The box is editable but uses NoInsert, so a typed value is not added to the list. The typed text
// is read back later through currentText.
QComboBox* PlaceEditableCombo(QWidget* parent, int x, int y, int w, int h) {
  auto* box = new QComboBox(parent);
  box->setEditable(true);
  box->setInsertPolicy(QComboBox::NoInsert);
  box->setGeometry(x, y, w, h);
  return box;
}

}  // namespace

ConvertMp3Window::ConvertMp3Window(Engine& engine, const Recorder& recorder, Prompter& prompter, QWidget* owner)
    : QWidget(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      engine_(engine),
      recorder_(recorder),
      prompter_(prompter) {
  setObjectName("TFConvertMP3");
  setWindowTitle("Convert to MP3");
  setWindowModality(Qt::ApplicationModal);
  ApplyMeasureWindowLook(*this);
  setFixedSize(325, 166);

  PlaceLabel(this, 118, 3, "MP3 Settings")->setObjectName("LabMP3Settings");
  PlaceLabel(this, 58, 22, "Bit rate, kbps")->setObjectName("LabBitRate");
  PlaceLabel(this, 159, 22, "Channel mode")->setObjectName("LabMode");
  cmbBoxBitRate_ = PlaceEditableCombo(this, 58, 38, 57, 21);
  cmbBoxBitRate_->setObjectName("CmbBoxBitRate");
  for (int rate : Mp3BitRates) cmbBoxBitRate_->addItem(QString::number(rate));
  cmbBoxMode_ = PlaceEditableCombo(this, 159, 38, 105, 21);
  cmbBoxMode_->setObjectName("CmbBoxMode");
  for (const Mp3ModeItem& mode : Mp3Modes) cmbBoxMode_->addItem(mode.Text);
  labFileName_ = PlaceLabel(this, 64, 72, "");
  labFileName_->setObjectName("LabFileName");
  btnConvert_ = PlaceButton(this, 62, 94, 60, 25, "Convert", "Convert");
  btnConvert_->setObjectName("BtnConvert");
  QPushButton* btnClose = PlaceButton(this, 184, 94, 60, 25, "Close", "Close");
  btnClose->setObjectName("BtnClose");
  btnCancel_ = PlaceButton(this, 123, 130, 60, 25, "Cancel", "Stop the running conversion");
  btnCancel_->setObjectName("BtnCancel");
  btnCancel_->setEnabled(false);

  connect(btnConvert_, &QPushButton::clicked, this, [this] { BtnConvertClick(); });
  connect(btnClose, &QPushButton::clicked, this, [this] { close(); });
  connect(btnCancel_, &QPushButton::clicked, this, [this] { BtnCancelClick(); });
  timer1_.setInterval(100);
  connect(&timer1_, &QTimer::timeout, this, [this] { Timer1Timer(); });
}

// The override cursor belongs to the whole application. Clearing it here keeps a window destroyed
// while busy from leaving the wait cursor set.
ConvertMp3Window::~ConvertMp3Window() { SetBusyCursor(false); }

void ConvertMp3Window::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // A spontaneous show comes from the window system, such as a restore, and does not reload the
  // recording or restart the timer.
  if (event->spontaneous()) return;
  std::string recording;
  {
    auto lock = engine_.Lock();
    recording = recorder_.Files().RecordFilePath;
  }
  converter_.FormShow(recording);
  cmbBoxBitRate_->setEditText(QString::fromStdString(converter_.BitRateText));
  cmbBoxMode_->setEditText(QString::fromStdString(converter_.ModeText));
  ShowLabel();
  btnConvert_->setEnabled(converter_.ConvertEnabled());
  timer1_.start();
}

// The timer stops first, so no poll runs after the close. The cursor is restored whether or not
// the converter is still busy.
void ConvertMp3Window::closeEvent(QCloseEvent* event) {
  timer1_.stop();
  SetBusyCursor(false);
  event->accept();
}

void ConvertMp3Window::BtnConvertClick() {
  std::string recording, folder;
  {
    auto lock = engine_.Lock();
    recording = recorder_.Files().RecordFilePath;
    folder = recorder_.Files().OutputFolder;
  }
  // With no recording there is nothing to convert, and the boxes' texts are not copied into the
  // converter.
  if (recording.empty()) return;
  converter_.BitRateText = cmbBoxBitRate_->currentText().toStdString();
  converter_.ModeText = cmbBoxMode_->currentText().toStdString();
  // The cursor changes only when Convert reports a start. The label is refreshed in both cases.
  if (converter_.Convert(recording, folder, prompter_)) SetBusyCursor(true);
  ShowLabel();
}

void ConvertMp3Window::ShowLabel() {
  labFileName_->setText(QString::fromStdString(converter_.LabelText()));
  labFileName_->adjustSize();
}

void ConvertMp3Window::BtnCancelClick() {
  converter_.Cancel();
  SetBusyCursor(false);
}

void ConvertMp3Window::Timer1Timer() {
  const bool busy = converter_.Busy();
  // busyCursor_ still being true while Busy is now false means a conversion ended since the last
  // tick, so the label is refreshed once at that point.
  if (!busy && busyCursor_) ShowLabel();  // how it ended
  SetBusyCursor(busy);
}

// Cancel's enabled state follows busy on every call. The override cursor is set or restored only
// on a change, so each set is paired with exactly one restore.
void ConvertMp3Window::SetBusyCursor(bool busy) {
  btnCancel_->setEnabled(busy);
  if (busy == busyCursor_) return;
  if (busy) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
  } else {
    QApplication::restoreOverrideCursor();
  }
  busyCursor_ = busy;
}

namespace {

// No timer hooks: the conversion runs on the window's own timer.
class ConvertMp3Handle final : public MeasureWindowHandle {
 public:
  // The window is built from the shared services: the engine, the workbench's recorder and the
  // prompter.
  ConvertMp3Handle(const MeasureWindowServices& services, QWidget* owner)
      : window_(services.Plot.Bench.Engine, services.Workbench.GetRecorder(), services.Plot.Ask, owner) {}
  QWidget& Widget() override { return window_; }

 private:
  ConvertMp3Window window_;
};

}  // namespace

// The table line for this window: a File menu item with a separator before it, and a factory that
// builds the handle when the item is used.
MeasureWindowLine ConvertMp3WindowLine() {
  return {.Entry = {.MenuText = "Convert to MP3...",
                    .ActionName = "menuConvertMP3",
                    .Menu = MeasureMenu::File,
                    .SeparatorBefore = true},
          .Icon = QStyle::SP_MediaVolume,
          .Make = [](const MeasureWindowServices& services, QWidget* owner) {
            return std::make_unique<ConvertMp3Handle>(services, owner);
          }};
}

}  // namespace brevanto
