/*
 * Tests that settings persist across runs by driving one window, closing it, and building a new
 * workbench and controller on the same QSettings store. The first test changes many controls and
 * checks that the next run restores each of them in both the view and the display state. The
 * second test writes malformed values straight into the "Remembered" group and checks that
 * start-up falls back to its defaults without asking the user anything. The third test checks that
 * the three older keys stay at the top level and never reappear inside that group.
 */
#include <gtest/gtest.h>

#include <QSettings>

#include "AppFixture.h"

namespace brevanto::test {
namespace {

// The next run of the program: a new workbench and window on the same
// settings file, with the extra devices plugged in.
class RememberedTest : public AppTest {
 protected:
  // The controller, built on the old workbench, is reset before that workbench is replaced. The
  // factory lambda points layer_ at the new run's layer, so later test code sees the devices of
  // this run.
  void NextRun() {
    controller_.reset();
    workbench_ = std::make_unique<Workbench>(WorkbenchTime::Simulated, prompter_, [this](Clock& clock) {
      auto layer = std::make_unique<PluggableLayer>(clock);
      layer->ExtraCapture = layer->ExtraPlayback = true;
      layer_ = layer.get();
      return layer;
    });
    controller_ = std::make_unique<MainController>(
        MainController::Services{*workbench_, plots_, desktop_, "/opt/brevanto/brevanto.html"});
  }
  // Keys go under "Remembered/", the same group the third test reads back.
  static void Store(const char* key, const QVariant& value) {
    QSettings("Mireldon", "Brevanto").setValue(QString("Remembered/") + key, value);
  }
  // Any channel other than 1 goes to the second edit.
  void TypeFrequency(int channel, const std::string& text) {
    channel == 1 ? Window().LabEditFr1Change(text) : Window().LabEditFr2Change(text);
    channel == 1 ? Window().LabEditFr1Done() : Window().LabEditFr2Done();
  }
};

TEST_F(RememberedTest, TheNextRunStartsAsTheUserLeftThisOne) {
  // The extra capture device is plugged in before the first Create, so the USB Microphone is in
  // the list during both runs.
  layer_->ExtraCapture = true;
  Create();
  Window().RBtnPulseClick();
  TypeFrequency(1, "1000");
  TypeFrequency(2, "3000");
  Window().TrBarVolumeChange(30000);
  Window().CmbBoxAin1Change(2);  // USB Microphone
  Window().CmbBoxAin2Change(1);  // the room microphone, reopened
  Window().ChBoxSplitClick(2, true);
  Window().ChBoxLnClick(2, false);
  Window().TBarAXChange(2, 3);
  Window().TBarAYChange(2, 5);
  Window().TBarFXChange(2, 2);
  Window().TBarFYChange(2, 4);
  Window().ChBoxDBClick(false);
  Window().AnalyserWindowClick(SpectrumWindow::Hann);
  Window().AnalyserSizeClick(65536);
  Window().RememberWindowPlace({10, 20, 800, 600});
  // The chosen name is taken before closing, to compare against the rebuilt list of the next run.
  const std::string microphone = View().Panels[2].Selector.Items[1];
  // FormCloseQuery must agree to close. The third test shows that this call alone writes the
  // settings.
  ASSERT_TRUE(Window().FormCloseQuery());
  Window().FormDestroy();

  NextRun();
  Create();
  EXPECT_EQ(State().Mode(), GeneratorMode::Pulses);
  EXPECT_TRUE(View().PulseButton.Checked);
  EXPECT_EQ(State().FreqL, 1000.0f);
  EXPECT_EQ(State().FreqR, 3000.0f);
  EXPECT_EQ(View().VolumeBar.Position, 30000);
  // CurrentIndex is cast to index the items, so the test compares device names rather than
  // positions.
  EXPECT_EQ(View().Panels[1].Selector.Items[static_cast<size_t>(View().Panels[1].Selector.CurrentIndex)],
            "USB Microphone");
  EXPECT_EQ(View().Panels[2].Selector.Items[static_cast<size_t>(View().Panels[2].Selector.CurrentIndex)], microphone);
  EXPECT_TRUE(State().RecDeviceOpen[2]);
  const AnalyserPanelView& panel = View().Panels[2];
  EXPECT_TRUE(panel.SplitBox.Checked);
  EXPECT_FALSE(panel.LnBox.Checked);
  EXPECT_EQ(panel.TimeScaleBar.Position, 3);
  EXPECT_EQ(panel.WaveAmpBar.Position, 5);
  EXPECT_EQ(panel.FreqSpanBar.Position, 2);
  EXPECT_EQ(panel.SpecAmpBar.Position, 4);
  EXPECT_TRUE(Display().SplitChannels[2]);
  EXPECT_FALSE(Display().LogSpectrum[2]);
  EXPECT_FALSE(View().DbBox.Checked);
  EXPECT_FALSE(Display().LevelInDb);
  EXPECT_EQ(View().AnalyserWindow, SpectrumWindow::Hann);
  EXPECT_EQ(Display().AnalyserWindow, SpectrumWindow::Hann);
  EXPECT_EQ(View().AnalyserSize, 65536);
  EXPECT_EQ(Display().AnalyserSize, 65536);
  EXPECT_EQ(Window().RememberedWindowPlace(), (WindowPlace{10, 20, 800, 600}));

  // The playback device, closed at start-up, takes the remembered volume
  // when it opens rather than giving the bar its own.
  Window().BtnWOutOpenClick();
  ASSERT_TRUE(State().PlaybackOpen);
  EXPECT_EQ(View().VolumeBar.Position, 30000);
  EXPECT_TRUE(prompter_.Messages.empty());
}

// What a hand-edited or older file may hold: each bad value is left out, the
// window starts as it would without it, and nobody is asked anything.
TEST_F(RememberedTest, BadValuesKeepTheStartUpValues) {
  // Each entry is bad in its own way: wrong type, out of range, unknown device, empty name, a list
  // in place of a flag, or half a window place.
  const std::vector<std::pair<const char*, QVariant>> bad = {
      {"Mode", "loud"},
      {"Frequency 1", "30000"},
      {"Frequency 2", "abc"},
      {"Volume", -5},
      {"Playback Device", "A card since unplugged"},
      {"Recording Device 2", ""},
      {"Panel 1 Time Scale", 9},
      {"Panel 1 Frequency Span", 0},
      {"Panel 2 Split", "maybe"},
      {"Levels In dB", QStringList{"true", "false"}},
      {"Window X", 5},  // and no Y
      {"Analyser Size", 5000},
  };
  for (const auto& [key, value] : bad) Store(key, value);
  Create();
  // The expected values are the start-up defaults: sine mode, 10 Hz, full volume bar 65535, first
  // device, bar positions 1, dB on, no stored place and analyser size 4096.
  EXPECT_TRUE(State().SineMode());
  EXPECT_EQ(View().FreqEdit1.Text, "10");
  EXPECT_EQ(View().FreqEdit2.Text, "10");
  EXPECT_EQ(View().VolumeBar.Position, 65535);
  EXPECT_EQ(View().Playback.CurrentIndex, 0);
  EXPECT_EQ(View().Panels[2].Selector.CurrentIndex, 0);
  EXPECT_EQ(View().Panels[1].TimeScaleBar.Position, 1);
  EXPECT_EQ(View().Panels[1].FreqSpanBar.Position, 1);
  EXPECT_FALSE(View().Panels[2].SplitBox.Checked);
  EXPECT_TRUE(View().DbBox.Checked);
  EXPECT_FALSE(Window().RememberedWindowPlace());
  EXPECT_EQ(Display().AnalyserSize, 4096);
  EXPECT_TRUE(prompter_.Messages.empty());
}

// The three stored values keep their keys and types beside the new group.
TEST_F(RememberedTest, TheThreeStoredValuesKeepTheirKeys) {
  Create();
  Window().TrBarVolumeChange(100);
  ASSERT_TRUE(Window().FormCloseQuery());
  QSettings settings("Mireldon", "Brevanto");
  // The older keys must be present at the top level after the close query.
  EXPECT_TRUE(settings.contains("Output Folder"));
  EXPECT_TRUE(settings.contains("Color"));
  EXPECT_TRUE(settings.contains("Sound Speed"));
  // The volume is read back under the group as an int.
  EXPECT_EQ(settings.value("Remembered/Volume").toInt(), 100);
  settings.beginGroup("Remembered");
  // No key inside the group may repeat one of the older names.
  for (const QString& key : settings.childKeys()) {
    EXPECT_FALSE(key == "Output Folder" || key == "Color" || key == "Sound Speed") << key.toStdString();
  }
}

}  // namespace
}  // namespace brevanto::test
