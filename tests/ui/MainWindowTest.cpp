// The main window driven through its widgets: what the user types, drags,
// clicks and chooses reaches the controller, and the timers' results reach
// the widgets.

#include <QTest>

#include "AppFixture.h"
#include "ui/MainWindow.h"
#include "ui/StatusPictures.h"

namespace brevanto::test {
namespace {

class CountingMeasureWindows final : public MeasureWindowHooks {
 public:
  void AveragingRefresh() override {}
  void LocalizationRefresh() override {}
  void SweepStatusTick() override {}
  void SweepIdleTick() override {}
  void ReportRefresh() override {}
  void ShowSineSweep() override { ++SineSweepShown; }
  void ShowLocalization() override { ++LocalizationShown; }
  void ShowAveraging() override {}
  void ShowConvertMp3() override {}
  void ShowSoundCardReport() override {}
  int SineSweepShown = 0, LocalizationShown = 0;
};

class MainWindowTest : public AppTest {
 protected:
  MainWindowTest() : window_(*controller_, plots_, prompter_) {
    State().OutputFolder = folder_.Path();
    window_.Create();
    controller_->SetMeasureWindows(&tests_);
  }

  void TypeInto(QLineEdit* edit, const QString& text) {
    edit->selectAll();
    QTest::keyClicks(edit, text);
  }
  bool Shows(QLabel* picture, StatusPicture expected) {
    return picture->pixmap().cacheKey() == StatusPixmap(expected).cacheKey();
  }

  MainWindow window_;
  CountingMeasureWindows tests_;
};

TEST_F(MainWindowTest, TypedFrequencyAndTheBarMeetAtTheNextRefresh) {
  TypeInto(window_.LabEditFr1, "1000");
  EXPECT_EQ(State().FreqL, 1000.0f);
  EXPECT_EQ(window_.TrBarFr1->value(), 61);

  window_.TrBarFr1->setValue(70);
  window_.TrBarFr1->setValue(61);
  EXPECT_EQ(State().FreqL, 980.0f);
  window_.RunRefresh();
  EXPECT_EQ(window_.LabEditFr1->text(), "980");
  EXPECT_EQ(window_.LabEdit_Fr1->text(), "980");
  EXPECT_EQ(State().FreqL, 980.0f);

  for (int position = 1; position <= 6; ++position) {
    window_.TrBarFr1->setValue(position + 10);
    window_.TrBarFr1->setValue(position);
    EXPECT_EQ(State().FreqL, 0.0f) << "position " << position;
  }
}

TEST_F(MainWindowTest, TextThatIsNoNumberIsReportedAndChangesNothing) {
  TypeInto(window_.LabEditFr1, "1000");
  TypeInto(window_.LabEditFr1, "abc");
  ASSERT_FALSE(prompter_.Messages.empty());
  EXPECT_EQ(prompter_.Messages.back(), "'abc' is not a valid integer value");
  EXPECT_EQ(State().FreqL, 1000.0f);
  EXPECT_EQ(window_.TrBarFr1->value(), 61);
  window_.RunRefresh();
  EXPECT_EQ(window_.LabEditFr1->text(), "1000");
}

TEST_F(MainWindowTest, PulseShiftBarCountsFrames) {
  QTest::mouseClick(window_.RBtnPulse, Qt::LeftButton);
  ASSERT_TRUE(State().PulseMode());
  ASSERT_TRUE(window_.TrBarTShift->isEnabled());
  window_.TrBarTShift->setValue(100);
  EXPECT_EQ(State().PulseShift, 2205);
  window_.TrBarTShift->setValue(1);
  EXPECT_EQ(State().PulseShift, 22);
}

TEST_F(MainWindowTest, TestsMenuAsksOnlyAboutClosedDevices) {
  const std::string playback = "Playback device is not opened!\n";
  const std::string recording = "Recording device is not opened!\n";
  const struct {
    bool OpenPlayback, CloseRecording, Answer;
    std::string Question;
    bool Shown;
  } cases[] = {
      {false, true, true, playback + recording + "Continue?", true},
      {false, true, false, playback + recording + "Continue?", false},
      {false, false, true, playback + "Continue?", true},
      {false, false, false, playback + "Continue?", false},
      {true, false, false, "", true},  // nothing to ask
  };
  for (const auto& c : cases) {
    if (c.OpenPlayback != State().PlaybackOpen) QTest::mouseClick(window_.BtnWOutOpen, Qt::LeftButton);
    if (c.CloseRecording == State().RecDeviceOpen[2]) QTest::mouseClick(window_.Panels[2].BtnAInOpen, Qt::LeftButton);
    prompter_.Questions.clear();
    prompter_.Answers = {c.Answer};
    tests_.SineSweepShown = 0;
    window_.menuSineSweep->trigger();
    EXPECT_EQ(prompter_.Questions, c.Question.empty() ? std::vector<std::string>{} : std::vector{c.Question});
    EXPECT_EQ(tests_.SineSweepShown, c.Shown ? 1 : 0) << c.Question;
  }
  // The localization test asks the same and then switches to pulses.
  QTest::mouseClick(window_.BtnWOutOpen, Qt::LeftButton);  // close it
  prompter_.Answers = {true};
  window_.menuLocalization->trigger();
  EXPECT_EQ(tests_.LocalizationShown, 1);
  EXPECT_TRUE(State().PulseMode() && !State().SineMode());
  EXPECT_TRUE(window_.RBtnSine->isChecked()) << "the generator panel is left alone";
}

TEST_F(MainWindowTest, DarkBackgroundTogglesTheScheme) {
  ASSERT_TRUE(window_.menuColor1->isChecked());
  window_.menuColor1->trigger();
  EXPECT_EQ(State().ColorScheme, 2);
  EXPECT_FALSE(window_.menuColor1->isChecked());
  window_.menuColor1->trigger();
  EXPECT_EQ(State().ColorScheme, 1);
  EXPECT_TRUE(window_.menuColor1->isChecked());
}

TEST_F(MainWindowTest, OptionsCommandsDoNothingWhileRecording) {
  desktop_.InstalledProgram = "/usr/bin/pavucontrol";
  QTest::mouseClick(window_.RBtnGenerator, Qt::LeftButton);
  QTest::mouseClick(window_.BtnRecord, Qt::LeftButton);
  ASSERT_TRUE(State().Recording);
  window_.menuPlaybackDevice->trigger();
  window_.menuSoundDevice->trigger();
  EXPECT_TRUE(desktop_.Started.empty());
  EXPECT_TRUE(prompter_.Messages.empty());

  QTest::mouseClick(window_.BtnRecord, Qt::LeftButton);
  window_.menuSoundDevice->trigger();
  EXPECT_EQ(desktop_.Started, (std::vector<std::string>{"/usr/bin/pavucontrol", "--tab=4"}));
}

TEST_F(MainWindowTest, DeviceListChangeClosesTheOpenDeviceAndSaysSoOnce) {
  QTest::mouseClick(window_.BtnWOutOpen, Qt::LeftButton);
  ASSERT_EQ(window_.BtnWOutOpen->text(), "Close");
  ASSERT_EQ(window_.Panels[2].BtnAInOpen->text(), "Close");
  layer_->UnplugLastCapture = true;
  layer_->ExtraPlayback = true;
  for (int i = 0; i < 3; ++i) window_.RunStatus();
  EXPECT_EQ(window_.Panels[2].BtnAInOpen->text(), "Open");
  EXPECT_EQ(window_.BtnWOutOpen->text(), "Open");
  EXPECT_EQ(window_.Panels[2].CmbBoxAin->count(), 1);
  EXPECT_EQ(window_.CmbBoxAOut->count(), 2);
  EXPECT_TRUE(Shows(window_.Panels[2].ImageIsAIn, StatusPicture::DeviceOff));
  EXPECT_TRUE(Shows(window_.ImageIsAOut, StatusPicture::DeviceOff));
  EXPECT_EQ(Count("Number of Input Audio Devices\nhas changed!"), 1);
  EXPECT_EQ(Count("Number of Output Audio Devices\nhas changed!"), 1);
}

TEST_F(MainWindowTest, RecordButtonAndPicturesFollowTheSourceButtons) {
  window_.RunStatus();
  EXPECT_TRUE(window_.RBtnRecDev2->isChecked());
  EXPECT_EQ(window_.RBtnRecDev2->text(), "Virtual Loopback");
  EXPECT_TRUE(window_.BtnRecord->isEnabled());
  EXPECT_TRUE(Shows(window_.ImageRecord, StatusPicture::RecorderReady));
  EXPECT_TRUE(Shows(window_.Panels[2].ImageIsAIn, StatusPicture::DeviceOn));

  QTest::mouseClick(window_.Panels[2].BtnAInOpen, Qt::LeftButton);
  window_.RunStatus();
  EXPECT_FALSE(window_.RBtnRecDev2->isChecked() || window_.RBtnRecDev2->isEnabled());
  EXPECT_FALSE(window_.BtnRecord->isEnabled());
  EXPECT_TRUE(Shows(window_.ImageRecord, StatusPicture::RecorderUnavailable));

  QTest::mouseClick(window_.RBtnGenerator, Qt::LeftButton);
  window_.RunStatus();
  EXPECT_TRUE(window_.BtnRecord->isEnabled());
  QTest::mouseClick(window_.BtnRecord, Qt::LeftButton);
  EXPECT_EQ(window_.BtnRecord->text(), "Stop");
  EXPECT_TRUE(Shows(window_.ImageRecord, StatusPicture::RecorderRunning));
  EXPECT_EQ(window_.EditFile->text(), "record001.wav");
  QTest::mouseClick(window_.BtnRecord, Qt::LeftButton);
  EXPECT_EQ(window_.BtnRecord->text(), "Record");
  EXPECT_TRUE(Shows(window_.ImageRecord, StatusPicture::RecorderReady));
}

TEST(StatusPictures, EveryStateHasItsOwnPicture) {
  const StatusPicture all[] = {StatusPicture::DeviceOn, StatusPicture::DeviceOff, StatusPicture::RecorderReady,
                               StatusPicture::RecorderRunning, StatusPicture::RecorderUnavailable};
  for (StatusPicture a : all) {
    const QImage image = StatusPixmap(a).toImage();
    EXPECT_EQ(image.size(), QSize(22, 22));
    for (StatusPicture b : all) {
      if (a != b) {
        EXPECT_NE(image, StatusPixmap(b).toImage());
      }
    }
  }
}

}  // namespace
}  // namespace brevanto::test
