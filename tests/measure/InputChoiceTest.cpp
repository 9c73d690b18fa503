// The windows' choice of a measuring input's calibration file and
// full-scale volts: remembered per recording device, every file and value
// checked as it is chosen, a refused one changing nothing.

#include <gtest/gtest.h>

#include <QSettings>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "ScriptedPrompter.h"
#include "TempDir.h"
#include "measure/InputChoice.h"

namespace brevanto::test {
namespace {

// Both XDG_CONFIG_HOME and the QSettings user path point to a fresh temporary folder. Each test
// therefore starts with nothing remembered and leaves the user's settings untouched.
class InputChoiceTest : public ::testing::Test {
 protected:
  InputChoiceTest() {
    setenv("XDG_CONFIG_HOME", config_.Path().c_str(), 1);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(config_.Path()));
  }
  // Writes the text to a file of that name in the test's own folder and returns its full path.
  std::string CalibrationFile(const std::string& name, const std::string& text) {
    const std::string path = files_ / name;
    std::ofstream(path) << text;
    return path;
  }

  TempDir config_, files_;
  ScriptedPrompter prompter_;
};

// The quoted "Sens Factor" line supplies the -1.5 dB sensitivity, followed by frequency and level
// pairs. "1,228" is read with ',' as the decimal separator. The first InputChoice is destroyed at
// the block's end, so the later ones can only get their values back from the stored settings.
TEST_F(InputChoiceTest, RemembersEachDevicesFileAndVoltsByName) {
  const std::string mic = CalibrationFile("mic.cal", "\"Sens Factor =-1.5dB\"\n20 -2\n20000 1\n");
  {
    InputChoice choice(prompter_);
    choice.SetDevice("USB Mic");
    ASSERT_TRUE(choice.ChooseCalibration(mic));
    ASSERT_TRUE(choice.SetFullScale("1,228", ","));
    // A device with nothing stored shows neither a file nor a voltage.
    choice.SetDevice("Line In");
    EXPECT_FALSE(choice.Input().Chain);
    EXPECT_FALSE(choice.Input().FullScaleVolts);
    ASSERT_TRUE(choice.SetFullScale("2.5", "."));
  }
  InputChoice again(prompter_);
  again.SetDevice("USB Mic");
  ASSERT_TRUE(again.Input().Chain);
  EXPECT_EQ(again.Input().Chain->SensitivityDb, -1.5);
  EXPECT_EQ(again.CalibrationName(), "mic.cal");
  EXPECT_EQ(again.Input().FullScaleVolts, 1.228);
  EXPECT_EQ(again.FullScaleText(","), "1,228");
  again.SetDevice("Line In");
  EXPECT_EQ(again.Input().FullScaleVolts, 2.5);
  EXPECT_EQ(again.CalibrationName(), "");

  // None and a blank voltage forget the device.
  ASSERT_TRUE(again.ChooseCalibration(""));
  // An empty calibration path and a blank voltage clear the stored values. A fresh InputChoice
  // then finds no voltage for Line In.
  ASSERT_TRUE(again.SetFullScale(" ", "."));
  InputChoice third(prompter_);
  third.SetDevice("Line In");
  EXPECT_FALSE(third.Input().FullScaleVolts);
  EXPECT_TRUE(prompter_.Messages.empty());
}

TEST_F(InputChoiceTest, RefusesWhatCanNotBeUsedSayingWhyAndKeepsTheChoice) {
  const std::string good = CalibrationFile("good.cal", "100 1\n1000 0\n");
  const std::string bad = CalibrationFile("bad.cal", "100 1\n50 0\n");
  InputChoice choice(prompter_);
  choice.SetDevice("Card");
  ASSERT_TRUE(choice.ChooseCalibration(good));
  ASSERT_TRUE(choice.SetFullScale("0.5", "."));

  EXPECT_FALSE(choice.ChooseCalibration(bad));
  EXPECT_FALSE(choice.ChooseCalibration(files_ / "missing.cal"));
  // Zero, negative, 1001, "nan", non-numbers and text after the number are all refused.
  for (const char* volts : {"abc", "0", "-1", "1001", "nan", "1.5 V"}) {
    EXPECT_FALSE(choice.SetFullScale(volts, ".")) << volts;
  }
  ASSERT_EQ(prompter_.Messages.size(), 8u);
  EXPECT_NE(prompter_.Messages[0].find("line 2"), std::string::npos) << prompter_.Messages[0];
  EXPECT_NE(prompter_.Messages[1].find("missing.cal"), std::string::npos) << prompter_.Messages[1];
  EXPECT_EQ(choice.CalibrationName(), "good.cal");
  EXPECT_EQ(choice.Input().FullScaleVolts, 0.5);

  // A remembered file gone is told when the device comes back, and left
  // out; the setting stays for when it is there again.
  std::filesystem::rename(good, files_ / "away.cal");
  // With the file renamed away, the device comes back without a calibration and a ninth message
  // names the file. The voltage is still applied. Renaming the file back restores it, so the
  // stored setting was kept.
  InputChoice later(prompter_);
  later.SetDevice("Card");
  EXPECT_FALSE(later.Input().Chain);
  EXPECT_EQ(later.Input().FullScaleVolts, 0.5);
  ASSERT_EQ(prompter_.Messages.size(), 9u);
  EXPECT_NE(prompter_.Messages[8].find("good.cal"), std::string::npos);
  std::filesystem::rename(files_ / "away.cal", good);
  InputChoice back(prompter_);
  back.SetDevice("Card");
  EXPECT_EQ(back.CalibrationName(), "good.cal");
}

}  // namespace
}  // namespace brevanto::test
