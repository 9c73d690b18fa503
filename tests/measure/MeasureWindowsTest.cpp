/*
 * Checks the four measurement windows built by MeasureWindowsFixture. It covers their titles,
 * sizes, control geometry and menu texts, and that they stay hidden until shown. Escape closes
 * each window, and a running sweep first asks through the scripted prompter. Exports go through
 * the menu handlers with the fake dialog. A bitmap must equal the canvas as last drawn, and
 * unwritable paths must be reported without leaving files.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>

#include "MeasureWindowsFixture.h"
#include "TempDir.h"

namespace brevanto::test {
namespace {

// Flattens the menu bar into each top-level title followed by that menu's item texts, in order.
QStringList MenuTexts(QMainWindow& window) {
  QStringList texts;
  for (QAction* menu : window.menuBar()->actions()) {
    texts << menu->text();
    for (QAction* item : menu->menu()->actions()) texts << item->text();
  }
  return texts;
}

// The exact texts are compared, spacing included. The sweep's CSV item has two spaces after "Save
// As" while the averaging window's has one.
TEST(MeasureWindowsLayout, CaptionsSizesControlsAndMenus) {
  MeasureWindowsFixture m;
  SweepWindow& sine = m.windows.Window<SweepWindow>();
  EXPECT_EQ(sine.windowTitle(), "Sine Sweep Test");
  EXPECT_EQ(sine.centralWidget()->size(), QSize(678, 478));
  // Above the main window only, which owns it, not above other programs.
  EXPECT_FALSE(sine.windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_EQ(sine.findChild<QWidget*>("ImageSine")->geometry(), QRect(0, 0, 673, 428));
  EXPECT_EQ(sine.findChild<QLineEdit*>("EditFrequency")->geometry(), QRect(186, 441, 63, 24));
  EXPECT_EQ(sine.findChild<QPushButton*>("BtnStart")->geometry(), QRect(280, 442, 70, 24));
  EXPECT_EQ(sine.findChild<QPushButton*>("BtnClose")->geometry(), QRect(378, 442, 70, 24));
  EXPECT_EQ(MenuTexts(sine),
            QStringList({"File", "Save As  Text File (*.csv)...", "Save As Windows Bitmap (*.bmp)..."}));

  AveragingWindow& average = m.windows.Window<AveragingWindow>();
  EXPECT_EQ(average.windowTitle(), "Spectrum Averaging");
  EXPECT_EQ(average.centralWidget()->size(), QSize(679, 475));
  EXPECT_EQ(average.findChild<QLineEdit*>("EditN")->text(), "0");
  EXPECT_EQ(average.findChild<QPushButton*>("BtnStart")->toolTip(), "Start Averaging");
  EXPECT_EQ(MenuTexts(average),
            QStringList({"File", "Save As Text File (*.csv)...", "Save As Windows Bitmap (*.bmp)..."}));

  LocalizationWindow& pulse = m.windows.Window<LocalizationWindow>();
  EXPECT_EQ(pulse.windowTitle(), "Microphone Localization Test");
  EXPECT_EQ(pulse.size(), QSize(625, 338));
  EXPECT_EQ(pulse.findChild<QLineEdit*>("LabEditVelocity")->text(), "340");
  EXPECT_EQ(pulse.findChild<QWidget*>("Shape1")->geometry(), QRect(70, 199, 493, 2));

  ConvertMp3Window& mp3 = m.windows.Window<ConvertMp3Window>();
  EXPECT_EQ(mp3.windowTitle(), "Convert to MP3");
  EXPECT_EQ(mp3.size(), QSize(325, 166));
  EXPECT_EQ(mp3.findChild<QComboBox*>("CmbBoxBitRate")->count(), 14);

  // Building the windows shows none of them.
  for (QWidget* window : {static_cast<QWidget*>(&sine), static_cast<QWidget*>(&average), static_cast<QWidget*>(&pulse),
                          static_cast<QWidget*>(&mp3)}) {
    EXPECT_FALSE(window->isVisible()) << window->objectName().toStdString();
  }
}

TEST(MeasureWindowsKeys, EscapeClosesEachWindowAndTheRunningSweepAsksFirst) {
  MeasureWindowsFixture m;
  // The window must be active before the key is sent, or Escape would go elsewhere. The ASSERT
  // inside the lambda only leaves the lambda.
  const auto escape = [](QWidget& window) {
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(&window, Qt::Key_Escape);
  };
  m.windows.ShowWindow<AveragingWindow>();
  escape(m.windows.Window<AveragingWindow>());
  EXPECT_FALSE(m.windows.Window<AveragingWindow>().isVisible());
  m.windows.ShowWindow<LocalizationWindow>();
  escape(m.windows.Window<LocalizationWindow>());
  EXPECT_FALSE(m.windows.Window<LocalizationWindow>().isVisible());
  m.windows.ShowWindow<ConvertMp3Window>();
  escape(m.windows.Window<ConvertMp3Window>());
  EXPECT_FALSE(m.windows.Window<ConvertMp3Window>().isVisible());

  // The sweep needs open devices to run. The first "no" keeps the running window open after one
  // question, and a later "yes" closes it.
  m.OpenPlayback();
  m.OpenRecording(MeasureWindowsFixture::Loopback);
  SweepWindow& sweep = m.windows.Window<SweepWindow>();
  m.windows.ShowWindow<SweepWindow>();
  sweep.BtnStartClick();
  ASSERT_TRUE(sweep.Model().Running());
  m.prompter.Answers = {false};
  escape(sweep);
  EXPECT_EQ(m.prompter.Questions.size(), 1u);
  EXPECT_TRUE(sweep.isVisible());
  m.prompter.Answers = {true};
  escape(sweep);
  EXPECT_FALSE(sweep.isVisible());
}

TEST(MeasureWindowsExport, BitmapIsThePlotAsLastDrawn) {
  TempDir folder;
  MeasureWindowsFixture m;
  m.windows.ShowWindow<SweepWindow>();
  SweepWindow& window = m.windows.Window<SweepWindow>();
  m.Run(250);
  window.BtnStartClick();
  m.Run(5000);
  // The canvas is captured while the sweep runs. After stopping, SweepPoints is set to 0, so a
  // bitmap redrawn from the data would differ from the captured one.
  const QImage shown = window.Plot().GetCanvas().Image().convertToFormat(QImage::Format_RGB32);
  window.BtnStartClick();  // stopped: the picture stays as drawn at the last step
  window.Model().Data().SweepPoints = 0;

  m.dialog.answer = folder / "plot";
  window.menuSavePictureClick();
  const std::string path = folder / "plot.bmp";
  // 54 bytes of headers, plus 428 rows of 673 × 3 = 2019 bytes each padded to 2020.
  EXPECT_EQ(std::filesystem::file_size(path), 54u + 428u * 2020u);  // 24-bit rows padded to 4 bytes
  const QImage saved = QImage(QString::fromStdString(path)).convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(saved.size(), QSize(673, 428));
  EXPECT_EQ(saved, shown);
  EXPECT_EQ(saved.pixel(0, 0) & 0xFFFFFF, 0xFAFAFAu);     // outermost border step
  EXPECT_EQ(saved.pixel(600, 30) & 0xFFFFFF, 0x00003Cu);  // dark plot background
  EXPECT_EQ(m.dialog.asked.back().DefaultName, "SineSweep-stamp2");
}

// The locked folder gets mode 0500 so it cannot be written. Under root, access still grants write,
// so only the missing-folder message is then expected. The mode is set back to 0700 at the end so
// the temporary folder can be removed.
TEST(MeasureWindowsExport, UnwritablePathIsReportedAndWritesNothing) {
  TempDir folder;
  MeasureWindowsFixture m;
  std::filesystem::create_directory(folder / "locked");
  ::chmod((folder / "locked").c_str(), 0500);
  const bool rootIgnoresModes = ::access((folder / "locked").c_str(), W_OK) == 0;
  const std::string missing = folder / "missing/averages.csv";
  const std::string locked = folder / "locked/plot.bmp";

  m.dialog.answer = missing;
  m.windows.Window<AveragingWindow>().menuSaveAsClick();
  m.dialog.answer = locked;
  m.windows.Window<AveragingWindow>().menuSavePictureClick();

  // The CSV attempt comes first, so its message is first.
  ASSERT_EQ(m.prompter.Messages.size(), rootIgnoresModes ? 1u : 2u);
  EXPECT_NE(m.prompter.Messages[0].find(missing), std::string::npos) << m.prompter.Messages[0];
  if (!rootIgnoresModes) {
    EXPECT_NE(m.prompter.Messages[1].find(locked), std::string::npos);
  }
  EXPECT_FALSE(std::filesystem::exists(missing));
  if (!rootIgnoresModes) {
    EXPECT_TRUE(std::filesystem::is_empty(folder / "locked"));
  }
  ::chmod((folder / "locked").c_str(), 0700);
}

}  // namespace
}  // namespace brevanto::test
