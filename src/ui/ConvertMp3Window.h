#pragma once
// TFConvertMP3: the MP3 conversion window. The conversion rules live in the
// files module's Mp3Converter; this window binds its two boxes, label and
// buttons, and shows the busy cursor while an encoder it started runs.

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include "engine/Engine.h"
#include "files/Mp3Converter.h"
#include "files/Recorder.h"

namespace brevanto {

class ConvertMp3Window final : public QWidget {
  Q_OBJECT
 public:
  // Converts the recorder's last recording.
  ConvertMp3Window(Engine& engine, const Recorder& recorder, Prompter& prompter, QWidget* owner);
  ~ConvertMp3Window() override;

  Mp3Converter& Model() { return converter_; }
  bool BusyCursorShown() const { return busyCursor_; }
  bool Timer1Running() const { return timer1_.isActive(); }

  void BtnConvertClick();
  // Ends a conversion that runs too long; enabled while one runs.
  void BtnCancelClick();
  void Timer1Timer();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void SetBusyCursor(bool busy);
  void ShowLabel();

  Engine& engine_;
  const Recorder& recorder_;
  Prompter& prompter_;
  Mp3Converter converter_;
  QComboBox* cmbBoxBitRate_;
  QComboBox* cmbBoxMode_;
  QLabel* labFileName_;
  QPushButton* btnConvert_;
  QPushButton* btnCancel_;
  QTimer timer1_;
  bool busyCursor_ = false;
};

}  // namespace brevanto
