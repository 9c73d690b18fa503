// The main window driven through its widgets: what the user types, drags,
// clicks and chooses reaches the controller, and the timers' results reach
// the widgets.

#include <QApplication>
#include <QHelpEvent>
#include <QMenuBar>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>
#include <map>
#include <string>
#include <vector>

#include "AppFixture.h"
#include "FakeSaveDialog.h"
#include "measure/averaging/AveragingWindow.h"
#include "measure/sweep/SweepWindow.h"
#include "ui/MainWindow.h"
#include "ui/MeasureWindows.h"
#include "ui/StatusPictures.h"
#include "ui/WindowPlacement.h"

namespace brevanto::test {
namespace {

// Counts the windows shown, by their menu items' names; the timers find no
// window to call.
class CountingMeasureWindows final : public MeasureWindowSet {
 public:
  size_t Count() override { return 0; }
  MeasureTimerHooks& Line(size_t) override { return none_; }
  // at() throws for a line the table lacks. The count is keyed by the item's action name, the same
  // name Item looks up, such as menuSineSweep.
  void Show(size_t line) override { ++Shown[MeasureWindowTable().at(line).Entry.ActionName]; }
  std::map<std::string, int> Shown;

 private:
  MeasureTimerHooks none_;
};

class MainWindowTest : public AppTest {
 protected:
  // Once Create has built the widgets, the controller is given the counting set, so measurement
  // items reach tests_ and open no real windows.
  MainWindowTest() : window_(*controller_, plots_, prompter_) {
    workbench_->Settings().OutputFolder = folder_.Path();  // as if stored
    window_.Create();
    controller_->SetMeasureWindows(&tests_);
  }

  QAction* Item(const char* name) { return window_.findChild<QAction*>(name); }
  void TypeInto(QLineEdit* edit, const QString& text) {
    edit->selectAll();
    // keyClicks of an empty text sends nothing, so Backspace deletes the selection instead.
    if (text.isEmpty()) QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
  }
  // Return commits the text; TypeInto alone leaves it as text still being typed.
  void Enter(QLineEdit* edit, const QString& text) {
    TypeInto(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
  }
  bool Shows(QLabel* picture, StatusPicture expected) {
    // Cache keys match only for copies of one pixmap, so StatusPixmap must hand out the same
    // pixmap for a state each time.
    return picture->pixmap().cacheKey() == StatusPixmap(expected).cacheKey();
  }

  MainWindow window_;
  CountingMeasureWindows tests_;
};

TEST_F(MainWindowTest, TypedFrequencyAndTheBarMeetAtTheNextRefresh) {
  // The bar follows the committed 1000 Hz at once, to position 61.
  Enter(window_.LabEditFr1, "1000");
  EXPECT_EQ(State().FreqL, 1000.0f);
  EXPECT_EQ(window_.TrBarFr1->value(), 61);

  // Moving away first makes setValue(61) a real change, so the bar's handler runs. Position 61
  // stands for 980 Hz, not the typed 1000.
  window_.TrBarFr1->setValue(70);
  window_.TrBarFr1->setValue(61);
  EXPECT_EQ(State().FreqL, 980.0f);
  // The refresh writes the bar's frequency into both frequency fields.
  window_.RunRefresh();
  EXPECT_EQ(window_.LabEditFr1->text(), "980");
  EXPECT_EQ(window_.LabEdit_Fr1->text(), "980");
  EXPECT_EQ(State().FreqL, 980.0f);

  // Positions 1 to 6 all give 0 Hz. Each is reached from position + 10 so that its change is
  // signalled.
  for (int position = 1; position <= 6; ++position) {
    window_.TrBarFr1->setValue(position + 10);
    window_.TrBarFr1->setValue(position);
    EXPECT_EQ(State().FreqL, 0.0f) << "position " << position;
  }
}

TEST_F(MainWindowTest, AFrequencyPlaysOnlyOnceTypedAndARefusedOneIsMarkedWithoutABox) {
  // Typed key by key, 1000 plays none of 1, 10 and 100 on the way, and the
  // refresh leaves the text being typed alone.
  TypeInto(window_.LabEditFr1, "1000");
  window_.RunRefresh();
  // Nothing is committed without Return, so FreqL still holds its value from before the typing.
  EXPECT_EQ(State().FreqL, 10.0f);
  EXPECT_EQ(window_.LabEditFr1->text(), "1000");
  QTest::keyClick(window_.LabEditFr1, Qt::Key_Return);
  EXPECT_EQ(State().FreqL, 1000.0f);
  EXPECT_EQ(window_.TrBarFr1->value(), 61);

  // These texts are not a number, empty, above 22050, below 0, and 22051. Each is refused without
  // a message box. 22051 comes last, so the tooltip checked below is its own.
  for (const char* text : {"1k", "", "30000", "-5", "22051"}) {
    Enter(window_.LabEditFr1, text);
    window_.RunRefresh();
    EXPECT_EQ(State().FreqL, 1000.0f) << text;
    EXPECT_EQ(window_.LabEditFr1->text(), text) << "the refused text stays to be mended";
    EXPECT_TRUE(window_.LabEditFr1->property("refused").toBool()) << text;
    EXPECT_FALSE(window_.LabEditFr1->toolTip().isEmpty()) << text;
  }
  EXPECT_TRUE(prompter_.Messages.empty());
  EXPECT_EQ(window_.LabEditFr1->toolTip(), "'22051' is not a valid frequency: enter 0 to 22050 Hz");

  // 22050, the top of the range, is accepted and clears both the mark and the tooltip.
  Enter(window_.LabEditFr1, "22050");
  EXPECT_EQ(State().FreqL, 22050.0f);
  EXPECT_FALSE(window_.LabEditFr1->property("refused").toBool());
  EXPECT_TRUE(window_.LabEditFr1->toolTip().isEmpty());

  // The bar's frequency replaces a refused text.
  TypeInto(window_.LabEditFr1, "abc");
  // The bar changes while "abc" is only typed, never entered.
  window_.TrBarFr1->setValue(61);
  window_.RunRefresh();
  EXPECT_EQ(State().FreqL, 980.0f);
  EXPECT_EQ(window_.LabEditFr1->text(), "980");
  EXPECT_FALSE(window_.LabEditFr1->property("refused").toBool());
}

// The label under the pointer follows the plot's axes and the panel's
// switches, and goes when the pointer leaves.
TEST_F(MainWindowTest, APlotReadsItsAxesUnderThePointer) {
  // Straight to the plot: the offscreen screen may not show panel 2.
  const auto move = [](QWidget* view, QPoint at) {
    // The event goes straight to the view with no buttons held, rather than moving a real pointer.
    QMouseEvent event(QEvent::MouseMove, at, view->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view, &event);
  };
  PlotImageView* spectrum = window_.Panels[2].SpectrumImage;
  // A missing or hidden label reads as empty, which is how a pointer outside the plot shows.
  const auto reading = [&] {
    const QLabel* label = spectrum->findChild<QLabel*>("Readout");
    return label && label->isVisible() ? label->text() : QString();
  };
  const GraphState& g = plots_.Graph();
  window_.show();
  // The top-left corner of the log spectrum reads its lowest frequency and top level.
  move(spectrum, QPoint(g.PlotLeft, g.PlotTop));
  EXPECT_EQ(reading(), "10 Hz, 0.0 dB");
  window_.Panels[2].ChBoxLn->click();  // linear: 20 kHz across
  move(spectrum, QPoint(g.PlotRight, g.PlotBottom));
  EXPECT_EQ(reading(), "20.00 kHz, 0.0 %");
  move(spectrum, QPoint(g.PlotLeft - 5, g.PlotTop));
  EXPECT_EQ(reading(), "");
  // On the wave plot, the left edge at the middle line is time 0 and level 0.
  move(window_.Panels[2].WaveImage, QPoint(g.PlotLeft, g.PlotMiddle));
  EXPECT_EQ(window_.Panels[2].WaveImage->findChild<QLabel*>("Readout")->text(), "0.00 ms, 0.0 %");
}

TEST_F(MainWindowTest, PulseShiftBarCountsFrames) {
  QTest::mouseClick(window_.RBtnPulse, Qt::LeftButton);
  ASSERT_TRUE(State().PulseMode());
  ASSERT_TRUE(window_.TrBarTShift->isEnabled());
  window_.TrBarTShift->setValue(100);
  // Each position is 22.05 frames: 100 gives 2205, and 1 gives 22.05 taken down to 22.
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
    // The Open/Close button toggles, so it is clicked only when the state differs from the case.
    if (c.OpenPlayback != State().PlaybackOpen) QTest::mouseClick(window_.BtnWOutOpen, Qt::LeftButton);
    // Recording should be open exactly when CloseRecording is false, so a click is due when the
    // two agree.
    if (c.CloseRecording == State().RecDeviceOpen[2]) QTest::mouseClick(window_.Panels[2].BtnAInOpen, Qt::LeftButton);
    prompter_.Questions.clear();
    // One answer per case, so at most one question can be answered as scripted.
    prompter_.Answers = {c.Answer};
    tests_.Shown.clear();
    Item("menuSineSweep")->trigger();
    // The question lists each closed device in turn, then asks to continue; a No shows nothing.
    EXPECT_EQ(prompter_.Questions, c.Question.empty() ? std::vector<std::string>{} : std::vector{c.Question});
    EXPECT_EQ(tests_.Shown["menuSineSweep"], c.Shown ? 1 : 0) << c.Question;
  }
  // The localization test asks the same and then switches to pulses.
  QTest::mouseClick(window_.BtnWOutOpen, Qt::LeftButton);  // close it
  prompter_.Answers = {true};
  Item("menuLocalization")->trigger();
  EXPECT_EQ(tests_.Shown["menuLocalization"], 1);
  // The engine plays pulses while the radio buttons stay as they were.
  EXPECT_TRUE(State().PulseMode() && !State().SineMode());
  EXPECT_TRUE(window_.RBtnSine->isChecked()) << "the generator panel is left alone";
}

// The menus as they always were, though their measurement items now come
// from the window table.
TEST_F(MainWindowTest, MeasurementItemsKeepTheirPlacesInTheMenus) {
  // Collects the items of the menu with this title, with access ampersands removed and separators
  // as "-".
  const auto items = [this](const QString& title) {
    std::vector<std::string> texts;
    for (QAction* menu : window_.menuBar()->actions()) {
      if (QString(menu->text()).remove('&') != title) continue;
      for (QAction* item : menu->menu()->actions())
        texts.push_back(item->isSeparator() ? "-" : QString(item->text()).remove('&').toStdString());
    }
    return texts;
  };
  EXPECT_EQ(items("File"), (std::vector<std::string>{"Output Folder...", "Open Folder in File Manager", "-",
                                                     "Convert to MP3...", "-", "Exit"}));
  EXPECT_EQ(items("Tests"), (std::vector<std::string>{"Sine Sweep Test...", "Microphone Localization Test...", "-",
                                                      "Spectrum Averaging Function...", "-", "Sound Card Report..."}));
}

// With both devices closed: which items ask, what No leaves, and the mode
// each opening sets (the report plays its own stimulus).
TEST_F(MainWindowTest, EachMeasurementItemAsksForItsDevicesAndSetsItsMode) {
  // Both devices are closed, so every item that asks has something to ask.
  if (State().PlaybackOpen) QTest::mouseClick(window_.BtnWOutOpen, Qt::LeftButton);
  if (State().RecDeviceOpen[2]) QTest::mouseClick(window_.Panels[2].BtnAInOpen, Qt::LeftButton);
  const struct {
    const char* Item;
    bool Asks;
    GeneratorMode Mode;
  } cases[] = {
      {"menuSineSweep", true, GeneratorMode::Sine},    {"menuLocalization", true, GeneratorMode::Pulses},
      {"menuAveraging", false, GeneratorMode::Noise},  {"menuSoundCardReport", true, GeneratorMode::Noise},
      {"menuConvertMP3", false, GeneratorMode::Noise},
  };
  for (const auto& c : cases) {
    for (const bool answer : {false, true}) {
      {
        // Each round starts from noise, so any other mode afterwards comes from the item alone.
        auto lock = workbench_->GetEngine().Lock();
        SetGeneratorMode(State(), GeneratorMode::Noise);
      }
      prompter_.Questions.clear();
      prompter_.Answers = {answer};
      tests_.Shown.clear();
      Item(c.Item)->trigger();
      // An item opens when it asks nothing or hears Yes. A No must leave the mode at Noise, so
      // opening sets the mode only after the answer.
      const bool opens = answer || !c.Asks;
      EXPECT_EQ(prompter_.Questions.size(), c.Asks ? 1u : 0u) << c.Item;
      EXPECT_EQ(tests_.Shown[c.Item], opens ? 1 : 0) << c.Item << answer;
      EXPECT_EQ(State().Mode(), opens ? c.Mode : GeneratorMode::Noise) << c.Item << answer;
    }
  }
}

TEST_F(MainWindowTest, OnASmallScreenTheWindowFitsAndScrollsItsPanels) {
  // The offscreen screen (800 x 800) is narrower than the panels: the window
  // takes the screen's width, centred from its real height, and scrolls; on a
  // screen with room it would take its whole size, panels where they were.
  const QRect screen = window_.screen()->availableGeometry();
  // The frame includes the window's decorations, which is what must fit the screen.
  const QSize frame = window_.frameGeometry().size();
  EXPECT_EQ(frame.width(), screen.width());
  ASSERT_LT(frame.height(), screen.height());
  // x sits at the screen's left edge, and y centres the frame in the free height.
  EXPECT_EQ(window_.pos(), QPoint(screen.left(), screen.top() + (screen.height() - frame.height()) / 2));
  EXPECT_GE(window_.sizeHint().width(), 1336);
  // The window never grows beyond its contents' size.
  EXPECT_EQ(window_.maximumSize(), window_.sizeHint());

  window_.show();
  auto* scroll = window_.findChild<QScrollArea*>("ClientScroll");
  ASSERT_TRUE(scroll);
  EXPECT_EQ(scroll->widget()->size(), QSize(1336, 691));
  EXPECT_TRUE(scroll->horizontalScrollBar()->isVisible());
  // Panel 2's Open button, off the screen, comes into view.
  scroll->ensureWidgetVisible(window_.Panels[2].BtnAInOpen);
  // The button's rectangle in window coordinates must lie inside the window once scrolled to.
  const QRect button(window_.Panels[2].BtnAInOpen->mapTo(&window_, QPoint(0, 0)), window_.Panels[2].BtnAInOpen->size());
  EXPECT_TRUE(window_.rect().contains(button));
}

TEST(WindowPlacement, FitsAWindowToTheScreenAlongEachAxis) {
  const QSize frame(2, 30);
  // The frame adds 2 × 30. 1336 + 2 fits in 1600, so the size stays as asked.
  EXPECT_EQ(FittedSize({1336, 712}, {1600, 1000}, frame), QSize(1336, 712));
  // 1280 − 2 gives 1278 and 720 − 30 gives 690: both axes shrink.
  EXPECT_EQ(FittedSize({1336, 712}, {1280, 720}, frame), QSize(1278, 690));
  // 712 + 30 = 742 fits in 768, so only the width shrinks, to 1024 − 2.
  EXPECT_EQ(FittedSize({1336, 712}, {1024, 768}, frame), QSize(1022, 712));
}

TEST(WindowPlacement, CentresTheFrameAndKeepsItsTopLeftOnScreen) {
  const QRect desktop(0, 0, 1600, 1000), laptop(0, 0, 1366, 768), paneled(0, 30, 1366, 738);
  const struct {
    QRect Area;
    QSize Frame;
    QRect Screen;
    QPoint Expected;
  } cases[] = {
      {desktop, {1338, 740}, desktop, {131, 130}},
      {laptop, {1338, 740}, laptop, {14, 14}},
      {paneled, {1338, 760}, paneled, {14, 30}},               // taller than the screen: the title bar stays visible
      {{1200, 100, 400, 300}, {678, 500}, desktop, {922, 0}},  // over an owner near the edge
  };
  for (const auto& c : cases) EXPECT_EQ(CentredTopLeft(c.Area, c.Frame, c.Screen), c.Expected) << c.Expected.x();
}

// A remembered place goes back onto the screen: as it was where it fits,
// moved in where the screen has shrunk, its top-left corner first.
TEST(WindowPlacement, KeepsARememberedFrameOnTheScreen) {
  const QRect desktop(0, 0, 1600, 1000), paneled(0, 30, 1366, 738);
  const struct {
    QPoint TopLeft;
    QSize Frame;
    QRect Screen;
    QPoint Expected;
  } cases[] = {
      {{100, 80}, {1338, 740}, desktop, {100, 80}},
      {{400, 500}, {1338, 740}, desktop, {262, 260}},  // a smaller screen than last time
      {{-50, 0}, {1338, 740}, paneled, {0, 30}},       // above the panel, left of the screen
      {{200, 200}, {1400, 800}, paneled, {0, 30}},     // larger than the screen
  };
  for (const auto& c : cases) EXPECT_EQ(KeptOnScreen(c.TopLeft, c.Frame, c.Screen), c.Expected) << c.TopLeft.x();
}

TEST_F(MainWindowTest, ClosingEndsTheProgramWithItsMeasurementWindows) {
  FakeSaveDialog dialog;
  // Real measurement windows are owned by the main window here, in place of the counting set.
  MeasureWindows windows({*workbench_, prompter_, FormatSettings{}, &dialog, [] { return "stamp"; }}, &window_);
  controller_->SetMeasureWindows(&windows);
  window_.show();
  Item("menuSineSweep")->trigger();
  windows.Window<SweepWindow>().BtnStartClick();
  Item("menuAveraging")->trigger();
  windows.Window<AveragingWindow>().BtnStartClick();
  ASSERT_TRUE(windows.Window<SweepWindow>().isVisible() && windows.Window<AveragingWindow>().isVisible());
  // Owned by the main window, which the desktop is told: X11 desktops hear
  // of the owner of dialog-type windows only.
  EXPECT_EQ(windows.Window<SweepWindow>().windowType(), Qt::Dialog);
  ASSERT_TRUE(windows.Window<SweepWindow>().windowHandle());
  EXPECT_EQ(windows.Window<SweepWindow>().windowHandle()->transientParent(), window_.windowHandle());
  prompter_.Questions.clear();

  // The close is queued for the moment the event loop has started.
  QTimer::singleShot(0, &window_, [this] { window_.close(); });
  // Exiting with 1 turns a loop that never ends into a failed expectation rather than a hung test.
  QTimer guard;  // ends a loop that the close did not end
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, [] { QApplication::exit(1); });
  guard.start(5000);
  // A 0 means the main window's close ended the event loop itself.
  EXPECT_EQ(QApplication::exec(), 0) << "the event loop went on after the main window closed";
  EXPECT_FALSE(windows.Window<SweepWindow>().isVisible() || windows.Window<AveragingWindow>().isVisible());
  EXPECT_TRUE(prompter_.Questions.empty()) << "a close question held up the end";
  EXPECT_FALSE(windows.Window<SweepWindow>().Model().Running() || windows.Window<AveragingWindow>().Model().Running());
  // The counting set goes back before the local windows are destroyed, so the controller is not
  // left holding a pointer to them.
  controller_->SetMeasureWindows(&tests_);
}

TEST_F(MainWindowTest, AClickOnAModeButtonSelectsThatModeAlone) {
  const auto checked = [this] {
    return std::vector<bool>{window_.RBtnWhiteNoise->isChecked(), window_.RBtnSine->isChecked(),
                             window_.RBtnPulse->isChecked()};
  };
  // Clicking the button already checked keeps it checked.
  QTest::mouseClick(window_.RBtnSine, Qt::LeftButton);  // the checked one
  EXPECT_EQ(checked(), (std::vector<bool>{false, true, false}));
  EXPECT_TRUE(State().SineMode());

  // The localization test plays pulses while "Sine" stays checked; a click
  // on "Sine" then goes back to the sine.
  prompter_.Answers = {true};
  Item("menuLocalization")->trigger();
  ASSERT_TRUE(State().PulseMode());
  QTest::mouseClick(window_.RBtnSine, Qt::LeftButton);
  EXPECT_TRUE(State().SineMode());
  EXPECT_EQ(checked(), (std::vector<bool>{false, true, false}));

  QTest::mouseClick(window_.RBtnPulse, Qt::LeftButton);
  // A second click on the checked button leaves it checked rather than clearing every button.
  QTest::mouseClick(window_.RBtnPulse, Qt::LeftButton);
  EXPECT_TRUE(State().PulseMode());
  EXPECT_EQ(checked(), (std::vector<bool>{false, false, true}));
  QTest::mouseClick(window_.RBtnWhiteNoise, Qt::LeftButton);
  QTest::mouseClick(window_.RBtnWhiteNoise, Qt::LeftButton);
  EXPECT_TRUE(State().NoiseMode());
  EXPECT_EQ(checked(), (std::vector<bool>{true, false, false}));
}

TEST_F(MainWindowTest, VerticalScaleBarsMoveTheWayTheyAreDrawn) {
  // Position 1 is drawn at the top: Down and the wheel turned down move the
  // handle down, towards higher positions, one position per step.
  for (QSlider* bar : {window_.Panels[1].TBarAY, window_.Panels[2].TBarFY}) {
    ASSERT_TRUE(bar->invertedAppearance());
    // From 4, Down, Up, PageDown and one wheel notch down should step 5, 4, 5, 6: one position
    // each.
    bar->setValue(4);
    QTest::keyClick(bar, Qt::Key_Down);
    EXPECT_EQ(bar->value(), 5);
    QTest::keyClick(bar, Qt::Key_Up);
    EXPECT_EQ(bar->value(), 4);
    QTest::keyClick(bar, Qt::Key_PageDown);
    EXPECT_EQ(bar->value(), 5);
    const QPointF centre = QRectF(bar->rect()).center();
    QWheelEvent down(centre, bar->mapToGlobal(centre), {}, {0, -120}, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                     false);
    QApplication::sendEvent(bar, &down);
    EXPECT_EQ(bar->value(), 6);
  }
  // Panel 1's amplitude bar ends at 6, and the display's scale shows the handler ran.
  EXPECT_EQ(Display().WaveAmpScale[1], 50) << "the handler saw the key";
}

TEST_F(MainWindowTest, VolumeBarMovesByWholePercentsFromKeysWheelAndGroove) {
  QTest::mouseClick(window_.BtnWOutOpen, Qt::LeftButton);
  ASSERT_TRUE(State().PlaybackOpen);
  QSlider* bar = window_.TrBarVolume;
  // The handle starts at the top, which reads 100%: 20 Left keys give 80%, so each key is one
  // percent.
  bar->setValue(VolumeBarMax);
  const auto percent = [this] {
    // The label is read after a refresh, so it shows the engine's volume, not just the bar's.
    window_.RunRefresh();
    return window_.LabGetVolume->text();
  };
  for (int i = 0; i < 20; ++i) QTest::keyClick(bar, Qt::Key_Left);
  EXPECT_EQ(percent(), "80%");
  // PageDown moves ten percent per press: 80 to 50.
  for (int i = 0; i < 3; ++i) QTest::keyClick(bar, Qt::Key_PageDown);
  EXPECT_EQ(percent(), "50%");
  const QPointF centre = QRectF(bar->rect()).center();
  // Ten wheel notches down move one percent each: 50 to 40.
  for (int i = 0; i < 10; ++i) {
    QWheelEvent down(centre, bar->mapToGlobal(centre), {}, {0, -120}, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                     false);
    QApplication::sendEvent(bar, &down);
  }
  EXPECT_EQ(percent(), "40%");
  // A click on the groove left of the handle: ten percent down.
  QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(3, bar->height() / 2));
  EXPECT_EQ(percent(), "30%");
  QTest::keyClick(bar, Qt::Key_Right);
  EXPECT_EQ(percent(), "31%");
}

TEST_F(MainWindowTest, KeysForHelpQuitAndTheMenus) {
  EXPECT_EQ(window_.menuHelpContents->shortcut(), QKeySequence(QKeySequence::HelpContents));
  EXPECT_EQ(window_.menuExit->shortcut(), QKeySequence(QKeySequence::Quit));
  for (QAction* menu : window_.menuBar()->actions()) {
    // Every top-level menu needs an access letter for Alt to reach it.
    EXPECT_TRUE(menu->text().contains('&')) << menu->text().toStdString() << " has no access letter";
  }
  window_.show();
  window_.activateWindow();
  // The window must be active for F1 to reach the window's shortcut.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
  QTest::keyClick(&window_, Qt::Key_F1);
  // The fixture's desktop records what it was asked to open.
  EXPECT_EQ(desktop_.Opened.size(), 1u) << "F1 opens the manual";
}

TEST_F(MainWindowTest, OutputFolderTooltipIsTheWholePath) {
  window_.RunStatus();
  ASSERT_EQ(window_.EditFolder->text().toStdString(), folder_.Path());
  // The tooltip is checked after a real tooltip request to the field.
  QHelpEvent hover(QEvent::ToolTip, QPoint(5, 5), window_.EditFolder->mapToGlobal(QPoint(5, 5)));
  QApplication::sendEvent(window_.EditFolder, &hover);
  EXPECT_EQ(window_.EditFolder->toolTip().toStdString(), folder_.Path());
}

TEST_F(MainWindowTest, DarkBackgroundTogglesTheScheme) {
  ASSERT_TRUE(window_.menuColor1->isChecked());
  // A menu item with an icon shows the icon in place of its check mark.
  EXPECT_TRUE(window_.menuColor1->icon().isNull()) << "a picture would hide the check mark";
  window_.menuColor1->trigger();
  EXPECT_EQ(Display().ColorScheme, 2);
  EXPECT_FALSE(window_.menuColor1->isChecked());
  window_.menuColor1->trigger();
  EXPECT_EQ(Display().ColorScheme, 1);
  EXPECT_TRUE(window_.menuColor1->isChecked());
}

// Options > Analyser Size: 4096 checked at start, one size checked at a
// time, the choice reaching the display the panels are drawn with.
TEST_F(MainWindowTest, AnalyserSizeMenuChoosesOneSizeForThePanels) {
  // Asserted first, so a missing item fails here rather than at a null pointer.
  ASSERT_TRUE(Item("menuSize4096") && Item("menuSize16384") && Item("menuSize65536"));
  EXPECT_TRUE(Item("menuSize4096")->isChecked());
  EXPECT_EQ(Display().AnalyserSize, 4096);
  Item("menuSize65536")->trigger();
  EXPECT_EQ(Display().AnalyserSize, 65536);
  // The check marks are read after a status step.
  window_.RunStatus();
  EXPECT_TRUE(Item("menuSize65536")->isChecked());
  EXPECT_FALSE(Item("menuSize4096")->isChecked());
}

TEST_F(MainWindowTest, OptionsCommandsDoNothingWhileRecording) {
  desktop_.InstalledProgram = "/usr/bin/pavucontrol";
  // Recording from the generator needs no open recording device.
  QTest::mouseClick(window_.RBtnGenerator, Qt::LeftButton);
  QTest::mouseClick(window_.BtnRecord, Qt::LeftButton);
  ASSERT_TRUE(State().Recording);
  window_.menuPlaybackDevice->trigger();
  window_.menuSoundDevice->trigger();
  // With recording on, the commands start no program and show no message.
  EXPECT_TRUE(desktop_.Started.empty());
  EXPECT_TRUE(prompter_.Messages.empty());
  // And they show it: disabled, like the folder commands.
  for (QAction* command : {window_.menuFolder, window_.menuPlaybackDevice, window_.menuSoundDevice})
    EXPECT_FALSE(command->isEnabled()) << command->text().toStdString();
  EXPECT_FALSE(window_.BtnFolder->isEnabled());
  // Opening the folder in the file manager stays allowed while recording.
  EXPECT_TRUE(window_.menuExplorer->isEnabled());

  QTest::mouseClick(window_.BtnRecord, Qt::LeftButton);
  EXPECT_TRUE(window_.menuSoundDevice->isEnabled() && window_.BtnFolder->isEnabled());
  window_.menuSoundDevice->trigger();
  // Once recording stops, the sound device item starts the mixer on its fourth tab.
  EXPECT_EQ(desktop_.Started, (std::vector<std::string>{"/usr/bin/pavucontrol", "--tab=4"}));
}

TEST_F(MainWindowTest, DeviceListChangeClosesTheOpenDeviceAndSaysSoOnce) {
  QTest::mouseClick(window_.BtnWOutOpen, Qt::LeftButton);
  ASSERT_EQ(window_.BtnWOutOpen->text(), "Close");
  ASSERT_EQ(window_.Panels[2].BtnAInOpen->text(), "Close");
  // The fake layer loses its last capture device and gains a playback device at the next listing.
  layer_->UnplugLastCapture = true;
  layer_->ExtraPlayback = true;
  // Three status steps, yet each change must be reported only once.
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
  // The source button is named after the open device in slot 2.
  EXPECT_TRUE(window_.RBtnRecDev2->isChecked());
  EXPECT_EQ(window_.RBtnRecDev2->text(), "Virtual Loopback");
  EXPECT_TRUE(window_.BtnRecord->isEnabled());
  EXPECT_TRUE(Shows(window_.ImageRecord, StatusPicture::RecorderReady));
  EXPECT_TRUE(Shows(window_.Panels[2].ImageIsAIn, StatusPicture::DeviceOn));

  QTest::mouseClick(window_.Panels[2].BtnAInOpen, Qt::LeftButton);
  window_.RunStatus();
  // Closing the only recording device leaves no source to record from, so Record is disabled.
  EXPECT_FALSE(window_.RBtnRecDev2->isChecked() || window_.RBtnRecDev2->isEnabled());
  EXPECT_FALSE(window_.BtnRecord->isEnabled());
  EXPECT_TRUE(Shows(window_.ImageRecord, StatusPicture::RecorderUnavailable));

  // The generator as the source enables Record without a recording device.
  QTest::mouseClick(window_.RBtnGenerator, Qt::LeftButton);
  window_.RunStatus();
  EXPECT_TRUE(window_.BtnRecord->isEnabled());
  QTest::mouseClick(window_.BtnRecord, Qt::LeftButton);
  EXPECT_EQ(window_.BtnRecord->text(), "Stop");
  EXPECT_TRUE(Shows(window_.ImageRecord, StatusPicture::RecorderRunning));
  // The first recording in an empty folder is numbered 001.
  EXPECT_EQ(window_.EditFile->text(), "record001.wav");
  QTest::mouseClick(window_.BtnRecord, Qt::LeftButton);
  EXPECT_EQ(window_.BtnRecord->text(), "Record");
  EXPECT_TRUE(Shows(window_.ImageRecord, StatusPicture::RecorderReady));
}

// The views show the plots themselves: the next refresh draws into the same
// pixels again, and nothing shares them that would make it copy them away.
TEST_F(MainWindowTest, RefreshDrawsThePlotsInPlaceAndTheViewsShowThem) {
  window_.RunRefresh();
  // The address of the pixel data stays the same across refreshes, so the plot is drawn in place.
  const uchar* drawnAt = plots_.WaveImage(2).constBits();
  window_.RunRefresh();
  EXPECT_EQ(plots_.WaveImage(2).constBits(), drawnAt);
  for (int panel = 1; panel <= 2; ++panel) {
    // isDetached means nothing else shares the image, so drawing into it never copies it away.
    EXPECT_TRUE(plots_.WaveImage(panel).isDetached() && plots_.SpectrumImage(panel).isDetached()) << panel;
    EXPECT_EQ(window_.Panels[panel].WaveImage->Shown(), &plots_.WaveImage(panel)) << panel;
    EXPECT_EQ(window_.Panels[panel].SpectrumImage->Shown(), &plots_.SpectrumImage(panel)) << panel;
  }
}

// Counts the showing and hiding of every widget it watches.
class ShowHideCounter : public QObject {
 public:
  explicit ShowHideCounter(QWidget& root) {
    // Only widgets that exist now are watched; ones made later are not.
    for (QWidget* w : root.findChildren<QWidget*>()) w->installEventFilter(this);
  }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent) ++Changes;
    // false lets every event go on to the widget.
    return false;
  }
  int Changes = 0;
};

// Once the window shows the state, refreshing the same state shows or hides
// nothing: each change costs the window system a round trip.
TEST_F(MainWindowTest, ASteadyRefreshShowsAndHidesNothing) {
  window_.show();
  // After Sync the window shows the state, so only later changes are counted.
  window_.Sync();
  ShowHideCounter counter(window_);
  for (int i = 0; i < 3; ++i) window_.RunRefresh();
  EXPECT_EQ(counter.Changes, 0);
  // The steady state keeps panel 1's Open button hidden and panel 2's shown.
  EXPECT_TRUE(window_.Panels[1].BtnAInOpen->isHidden());
  EXPECT_FALSE(window_.Panels[2].BtnAInOpen->isHidden());
}

TEST(StatusPictures, EveryStateHasItsOwnPicture) {
  const StatusPicture all[] = {StatusPicture::DeviceOn, StatusPicture::DeviceOff, StatusPicture::RecorderReady,
                               StatusPicture::RecorderRunning, StatusPicture::RecorderUnavailable};
  for (StatusPicture a : all) {
    const QImage image = StatusPixmap(a).toImage();
    EXPECT_EQ(image.size(), QSize(22, 22));
    for (StatusPicture b : all) {
      if (a != b) {
        // Each picture is compared with every other picture in both orders, so no two states can
        // share one.
        EXPECT_NE(image, StatusPixmap(b).toImage());
      }
    }
  }
}

}  // namespace
}  // namespace brevanto::test
