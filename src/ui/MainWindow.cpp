/*
 * The main window. It builds a fixed 1336 x 691 layout of four control panels and two analyser
 * panels inside a scroll area. Each widget's user signal goes through Act to a MainController
 * handler, and after every handler Sync brings the widgets into line with the controller's
 * MainView. Widgets are written only where they differ from the view, and bars are set with their
 * signals blocked, so a sync does not call handlers again. Two Qt timers fire the workbench's
 * ticks, and RunRefresh and RunStatus are handed to the workbench as its callbacks. Closing stops
 * the timers, saves the window place and runs the controller's close query once.
 */
#include "ui/MainWindow.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QLayout>
#include <QMenuBar>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QStyle>
#include <QWheelEvent>
#include <algorithm>
#include <vector>

#include "app/FrequencyMapping.h"
#include "app/RunHandler.h"
#include "ui/AboutWindow.h"
#include "ui/MeasureWindowTable.h"
#include "ui/PictureMenu.h"
#include "ui/PointerReadout.h"
#include "ui/StatusPictures.h"
#include "ui/WindowFont.h"
#include "ui/WindowPlacement.h"

namespace brevanto {

namespace {

const QColor PanelColour(0xE3, 0xDB, 0xD5);
const QColor ModeGroupColour(0xDC, 0xD3, 0xCB);
const QColor LeftColour(0xFF, 0xFF, 0xA4);
const QColor RightColour(0xAE, 0xFF, 0xAE);

// For the Window role the widget must fill its own background, or a plain QWidget or QFrame would
// not paint the colour. The Base role used for edits is painted by the edit itself.
void Paint(QWidget* w, QPalette::ColorRole role, const QColor& colour) {
  QPalette palette = w->palette();
  palette.setColor(role, colour);
  w->setPalette(palette);
  if (role == QPalette::Window) w->setAutoFillBackground(true);
}

QFrame* Panel(QWidget* parent, int x, int y, int w, int h, bool bevel) {
  auto* panel = new QFrame(parent);
  panel->setGeometry(x, y, w, h);
  if (bevel) {
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setLineWidth(2);
  }
  Paint(panel, QPalette::Window, PanelColour);
  return panel;
}

// A negative width takes the label's preferred width from its text. The height defaults to 16.
QLabel* Label(QWidget* parent, const QString& text, int x, int y, int w = -1, int h = 16) {
  auto* label = new QLabel(text, parent);
  label->setGeometry(x, y, w < 0 ? label->sizeHint().width() : w, h);
  return label;
}

QLabel* Title(QWidget* parent, const QString& text, int x, int y) {
  QLabel* label = Label(parent, text, x, y);
  QFont font = label->font();
  font.setPointSize(9);
  font.setBold(true);
  font.setUnderline(true);
  label->setFont(font);
  // adjustSize runs again because Label measured the width with the old, smaller font.
  label->adjustSize();
  return label;
}

QLineEdit* Edit(QWidget* parent, int x, int y, int w, const QString& hint = {}, bool readOnly = false) {
  auto* edit = new QLineEdit(parent);
  edit->setGeometry(x, y, w, 21);
  edit->setToolTip(hint);
  edit->setReadOnly(readOnly);
  return edit;
}

// An edit with its caption right-aligned just left of it.
QLineEdit* LabelledEdit(QWidget* parent, const QString& caption, int x, int y, int w, int labelLeft,
                        const QColor& colour, bool readOnly, QLabel** label = nullptr) {
  // The caption runs from labelLeft to 4 pixels short of the edit and sits 3 pixels lower than the
  // edit. With labelLeft 5 and x 232 it is 232 - 5 - 4 = 223 wide.
  QLabel* l = Label(parent, caption, labelLeft, y + 3, x - labelLeft - 4);
  l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  if (label) *label = l;
  QLineEdit* edit = Edit(parent, x, y, w, {}, readOnly);
  Paint(edit, QPalette::Base, colour);
  return edit;
}

// A read-only box for a path, usually too narrow to show it: its tooltip is
// the whole path as the box holds it at the moment.
class PathEdit final : public QLineEdit {
 public:
  using QLineEdit::QLineEdit;

 protected:
  // The tooltip is set at the moment Qt asks for it, so it shows the text the box holds now, not
  // the text it held when it was made.
  bool event(QEvent* event) override {
    if (event->type() == QEvent::ToolTip) setToolTip(text());
    return QLineEdit::event(event);
  }
};

QSlider* Bar(QWidget* parent, Qt::Orientation orientation, int x, int y, int w, int h, int min, int max, int position,
             const QString& hint) {
  auto* bar = new QSlider(orientation, parent);
  bar->setGeometry(x, y, w, h);
  bar->setRange(min, max);
  bar->setValue(position);
  bar->setToolTip(hint);
  bar->setTickPosition(QSlider::NoTicks);
  if (orientation == Qt::Vertical) {
    // Like the panel's other bars, the lowest position is at the top; keys
    // and wheel follow the picture (Down moves the handle down), one
    // position per key press or wheel notch on these short scales.
    bar->setInvertedAppearance(true);
    bar->setInvertedControls(true);
    bar->setPageStep(1);
  }
  return bar;
}

QPushButton* Button(QWidget* parent, const QString& caption, int x, int y, int w, int h, const QString& hint) {
  auto* button = new QPushButton(caption, parent);
  button->setGeometry(x, y, w, h);
  button->setToolTip(hint);
  return button;
}

QRadioButton* Radio(QWidget* parent, const QString& caption, int x, int y) {
  auto* radio = new QRadioButton(caption, parent);
  radio->setAutoExclusive(false);  // the view decides which one is checked
  radio->move(x, y);
  radio->adjustSize();
  return radio;
}

QLabel* Picture(QWidget* parent, int x, int y, const QString& hint) {
  auto* picture = new QLabel(parent);
  picture->setGeometry(x, y, StatusPictureSize, StatusPictureSize);
  picture->setToolTip(hint);
  return picture;
}

// The refresh runs ten times a second: each helper compares what a widget
// shows with its view and touches the widget only where the two differ.
// Texts are compared without converting the view's text to a QString.
bool SameText(const QString& shown, const std::string& text) {
  return QAnyStringView::equal(shown, QUtf8StringView(text));
}

void SyncEnabled(QWidget* w, bool enabled) {
  if (w->isEnabled() != enabled) w->setEnabled(enabled);
}

// Until shown or hidden explicitly, a child follows its parent's showing,
// so the first call always sets it.
void SyncVisible(QWidget* w, bool visible) {
  // isHidden() equal to visible means the explicit state disagrees with the view.
  if (w->isHidden() == visible || !w->testAttribute(Qt::WA_WState_ExplicitShowHide)) w->setVisible(visible);
}

void SyncLabel(QLabel* label, const std::string& text) {
  if (!SameText(label->text(), text)) label->setText(QString::fromStdString(text));
}

void SyncText(QLineEdit* edit, const EditView& view) {
  if (!SameText(edit->text(), view.Text)) edit->setText(QString::fromStdString(view.Text));
  SyncEnabled(edit, view.Enabled);
}

void SyncBar(QSlider* bar, const BarView& view) {
  if (bar->value() != view.Position) {
    // Set from the view, the bar must not report the change as a user's move.
    const QSignalBlocker quiet(bar);
    bar->setValue(view.Position);
  }
  SyncEnabled(bar, view.Enabled);
}

// Caption, enabled state and check mark; the caller decides on showing.
void SyncButtonState(QAbstractButton* button, const ButtonView& view) {
  if (!SameText(button->text(), view.Caption)) {
    button->setText(QString::fromStdString(view.Caption));
    // A radio button is resized to fit its new caption, since Radio sized it to the old one. Push
    // buttons keep the geometry they were given.
    if (qobject_cast<QRadioButton*>(button)) button->adjustSize();
  }
  SyncEnabled(button, view.Enabled);
  // Only checkable buttons take the check mark. A push button's Checked value in its view is
  // ignored.
  if (button->isCheckable() && button->isChecked() != view.Checked) button->setChecked(view.Checked);
}

void SyncButton(QAbstractButton* button, const ButtonView& view) {
  SyncButtonState(button, view);
  SyncVisible(button, view.Visible);
}

void SyncPicture(QLabel* label, StatusPicture picture) {
  const QPixmap& pixmap = StatusPixmap(picture);
  // Equal cache keys mean the label already holds the same pixmap data, so setPixmap is skipped.
  if (label->pixmap().cacheKey() != pixmap.cacheKey()) label->setPixmap(pixmap);
}

bool SameItems(const QComboBox* box, const std::vector<std::string>& items) {
  // A different count means a rebuild, without comparing any texts.
  if (box->count() != static_cast<int>(items.size())) return false;
  for (int i = 0; i < box->count(); ++i) {
    if (!SameText(box->itemText(i), items[static_cast<size_t>(i)])) return false;
  }
  return true;
}

void SyncSelector(QComboBox* box, QPushButton* button, QLabel* picture, const DeviceSelectorView& view) {
  // The list is cleared and refilled only when some item differs. clear and addItems move the
  // current index, which the next line sets again from the view.
  if (!SameItems(box, view.Items)) {
    QStringList items;
    for (const std::string& item : view.Items) items << QString::fromStdString(item);
    box->clear();
    box->addItems(items);
  }
  if (box->currentIndex() != view.CurrentIndex) box->setCurrentIndex(view.CurrentIndex);
  SyncPicture(picture, view.Picture);
  // The selector's own showing hides its button too: setting the button from
  // two views would hide and show it again on every refresh.
  SyncButtonState(button, view.OpenButton);
  SyncVisible(button, view.Visible && view.OpenButton.Visible);
  SyncVisible(box, view.Visible);
  SyncVisible(picture, view.Visible);
}

// A scroll area whose preferred size is its whole contents, not a few lines
// of them: on a screen large enough the window shows everything unscrolled.
class WholeScrollArea final : public QScrollArea {
 public:
  using QScrollArea::QScrollArea;
  // The hint adds the frame on both sides. The constructor's NoFrame makes frameWidth 0, so the
  // hint is exactly the client's 1336 x 691.
  QSize sizeHint() const override {
    const int frame = 2 * frameWidth();
    return widget() ? widget()->size() + QSize(frame, frame) : QScrollArea::sizeHint();
  }
};

void MarkProblem(QLineEdit* edit, const std::string& problem) {
  const QString why = QString::fromStdString(problem);
  // The early return keeps the style sheet from being set again on every tick, since each
  // setStyleSheet repolishes the edit. An empty problem clears the tooltip, the property and the
  // red frame.
  if (edit->toolTip() == why && edit->property("refused").toBool() == !problem.empty()) return;
  edit->setProperty("refused", !problem.empty());
  edit->setToolTip(why);
  // A red frame round the edit's own colour.
  edit->setStyleSheet(problem.empty() ? QString() : QString("QLineEdit { border: 2px solid #D00000; }"));
}

}  // namespace

MainWindow::MainWindow(MainController& controller, MainPlots& plots, Prompter& prompter, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                              Qt::WindowCloseButtonHint),
      controller_(controller),
      plots_(plots),
      prompter_(prompter) {
  setObjectName("FMain");
  QFont font(WindowFontFamily);
  font.setPointSize(8);
  setFont(font);

  // The panels keep their places; on a screen smaller than they need, the
  // window is as large as the screen and scrolls them.
  auto* client = new QWidget;
  client->setFixedSize(1336, 691);
  auto* scroll = new WholeScrollArea(this);
  scroll->setObjectName("ClientScroll");
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidget(client);
  setCentralWidget(scroll);
  BuildGeneratorPanel(Panel(client, 0, 0, 292, 245, true));
  BuildOutputPanel(Panel(client, 0, 244, 292, 125, true));
  BuildMeterPanel(Panel(client, 0, 368, 292, 143, true));
  BuildRecorderPanel(Panel(client, 0, 510, 292, 180, true));
  BuildAnalyserPanel(Panel(client, 292, 0, 521, 689, false), 1);
  BuildAnalyserPanel(Panel(client, 813, 0, 522, 689, false), 2);
  BuildMenu();
  // The maximum is the size that shows the whole client unscrolled. The window can still be made
  // smaller, and the scroll area then scrolls.
  setMaximumSize(sizeHint());

  // The workbench's two timers, fired by Qt timers of the same periods.
  // Two of them, so a message box that one handler shows does not hold up
  // the other (Qt fires no timer again while its own handler runs).
  Workbench& workbench = controller_.GetWorkbench();
  timer100ms_.setInterval(static_cast<int>(Workbench::RefreshPeriodMs));
  timerStatus_.setInterval(static_cast<int>(Workbench::StatusPeriodMs));
  connect(&timer100ms_, &QTimer::timeout, this, [&workbench] { workbench.Fire100ms(); });
  connect(&timerStatus_, &QTimer::timeout, this, [&workbench] { workbench.Fire500ms(); });
}

// Every widget handler goes through here, so after each one the widgets are synced from the
// controller's view.
template <typename Action>
void MainWindow::Act(Action&& action) {
  RunHandler(prompter_, std::forward<Action>(action));
  Sync();
}

void MainWindow::BuildGeneratorPanel(QWidget* panel) {
  Title(panel, "Generator", 8, 4);
  auto* modes = new QFrame(panel);
  modes->setGeometry(15, 25, 266, 29);
  Paint(modes, QPalette::Window, ModeGroupColour);
  RBtnWhiteNoise = Radio(modes, "White Noise", 5, 6);
  RBtnSine = Radio(modes, "Sine", 102, 6);
  RBtnPulse = Radio(modes, "Short Pulses", 158, 6);
  connect(RBtnWhiteNoise, &QRadioButton::clicked, this, [this] { Act([&] { controller_.RBtnWhiteNoiseClick(); }); });
  connect(RBtnSine, &QRadioButton::clicked, this, [this] { Act([&] { controller_.RBtnSineClick(); }); });
  connect(RBtnPulse, &QRadioButton::clicked, this, [this] { Act([&] { controller_.RBtnPulseClick(); }); });

  // The doubled and trailing blanks of these captions and hints are the
  // window's own texts, not typos.
  LabEditFr1 = LabelledEdit(panel, "Sine Frequency  (Left),  Hz ", 232, 58, 48, 5, LeftColour, false);
  TrBarFr1 = Bar(panel, Qt::Horizontal, 5, 80, 275, 20, FrequencyBarMin, FrequencyBarMax, 1, "Sine Frequency  (Left)");
  LabEditFr2 = LabelledEdit(panel, "Sine Frequency (Right), Hz ", 232, 100, 48, 5, RightColour, false);
  TrBarFr2 =
      Bar(panel, Qt::Horizontal, 5, 122, 275, 20, FrequencyBarMin, FrequencyBarMax, 1, "Sine Frequency  (Right) ");
  // textEdited fires only for typing, never for setText, so Sync never calls the Change handlers.
  // editingFinished, on Return or loss of focus, calls the Done handlers.
  connect(LabEditFr1, &QLineEdit::textEdited, this,
          [this](const QString& t) { Act([&] { controller_.LabEditFr1Change(t.toStdString()); }); });
  connect(LabEditFr2, &QLineEdit::textEdited, this,
          [this](const QString& t) { Act([&] { controller_.LabEditFr2Change(t.toStdString()); }); });
  connect(LabEditFr1, &QLineEdit::editingFinished, this, [this] { Act([&] { controller_.LabEditFr1Done(); }); });
  connect(LabEditFr2, &QLineEdit::editingFinished, this, [this] { Act([&] { controller_.LabEditFr2Done(); }); });
  // valueChanged also fires for setValue. SyncBar blocks signals while it sets a bar, so only the
  // user's moves reach these handlers.
  connect(TrBarFr1, &QSlider::valueChanged, this, [this](int p) { Act([&] { controller_.TrBarFr1Change(p); }); });
  connect(TrBarFr2, &QSlider::valueChanged, this, [this](int p) { Act([&] { controller_.TrBarFr2Change(p); }); });

  TrBarTShift = Bar(panel, Qt::Horizontal, 5, 150, 140, 20, 0, 100, 0, "Pulse Shift");
  LabEditTShift = LabelledEdit(panel, "Pulse Shift, ms", 232, 150, 48, 148, PanelColour, true);
  TrBarP1Width = Bar(panel, Qt::Horizontal, 5, 178, 90, 20, 1, 20, 1, "Pulse Width  (Left)");
  LabEditP1Width = LabelledEdit(panel, "Pulse Width  (Left), ms", 232, 178, 48, 96, LeftColour, true);
  TrBarP2Width = Bar(panel, Qt::Horizontal, 5, 208, 90, 20, 1, 20, 1, "Pulse Width  (Right)");
  LabEditP2Width = LabelledEdit(panel, "Pulse Width (Right), ms", 232, 208, 48, 96, RightColour, true);
  connect(TrBarTShift, &QSlider::valueChanged, this, [this](int p) { Act([&] { controller_.TrBarTShiftChange(p); }); });
  connect(TrBarP1Width, &QSlider::valueChanged, this,
          [this](int p) { Act([&] { controller_.TrBarP1WidthChange(p); }); });
  connect(TrBarP2Width, &QSlider::valueChanged, this,
          [this](int p) { Act([&] { controller_.TrBarP2WidthChange(p); }); });
}

void MainWindow::BuildOutputPanel(QWidget* panel) {
  Title(panel, "Playback Device", 8, 4);
  CmbBoxAOut = new QComboBox(panel);
  CmbBoxAOut->setGeometry(14, 44, 173, 22);
  CmbBoxAOut->setToolTip("Playback Device");
  ImageIsAOut = Picture(panel, 193, 44, "Playback Device Status");
  BtnWOutOpen = Button(panel, "Open", 219, 42, 65, 25, "Open/Close Playback Device");
  Label(panel, "Output Volume", 14, 70);
  TrBarVolume = Bar(panel, Qt::Horizontal, 14, 88, 164, 20, 0, VolumeBarMax, VolumeBarMax, "Output Volume");
  TrBarVolume->setSingleStep(VolumeBarMax / 100);
  TrBarVolume->setPageStep(VolumeBarMax / 10);
  // Keys and groove clicks land on whole percents (1 and 10); so does the
  // wheel, one percent a notch, rather than the slider's three steps.
  connect(TrBarVolume, &QAbstractSlider::actionTriggered, this, [this](int action) {
    int steps = 0;
    if (action == QAbstractSlider::SliderSingleStepAdd) steps = 1;
    if (action == QAbstractSlider::SliderSingleStepSub) steps = -1;
    if (action == QAbstractSlider::SliderPageStepAdd) steps = 10;
    if (action == QAbstractSlider::SliderPageStepSub) steps = -10;
    if (steps) TrBarVolume->setSliderPosition(controller_.VolumeBarStepTarget(steps));
  });
  // eventFilter takes this bar's wheel events and turns notches into single percent steps.
  TrBarVolume->installEventFilter(this);
  LabGetVolume = Label(panel, "100%", 190, 90, 60);
  connect(CmbBoxAOut, &QComboBox::activated, this, [this](int i) { Act([&] { controller_.CmbBoxAOutChange(i); }); });
  connect(BtnWOutOpen, &QPushButton::clicked, this, [this] { Act([&] { controller_.BtnWOutOpenClick(); }); });
  connect(TrBarVolume, &QSlider::valueChanged, this, [this](int p) { Act([&] { controller_.TrBarVolumeChange(p); }); });
}

void MainWindow::BuildMeterPanel(QWidget* panel) {
  Title(panel, "Level Meter", 8, 4);
  Label(panel, "Frequency", 8, 28);
  Label(panel, "1-Generator", 112, 28);
  // The blank after "2-" is the column's own, not a typo.
  QLabel* recording = Label(panel, "2- Recording\nDevice", 200, 22, 80, 30);
  recording->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  struct Row {
    QLineEdit **Freq, **Gen, **Rec;
    const char* FreqCaption;
    QColor Colour;
    int Y;
  };
  // Each row names the member edits it fills, so the loop makes both channels' three edits and two
  // dB labels. unit runs from 0 to 3 in the order generator 1, recording 1, generator 2, recording
  // 2, and Sync's levels and levelEdits arrays follow the same order.
  const Row rows[] = {{&LabEdit_Fr1, &LabEditA1Fr1, &LabEditA2Fr1, "Hz  Left", LeftColour, 58},
                      {&LabEdit_Fr2, &LabEditA1Fr2, &LabEditA2Fr2, "Hz  Right", RightColour, 90}};
  int unit = 0;
  for (const Row& row : rows) {
    *row.Freq = Edit(panel, 8, row.Y, 46, {}, true);
    Paint(*row.Freq, QPalette::Base, row.Colour);
    Label(panel, row.FreqCaption, 57, row.Y + 3);
    *row.Gen = Edit(panel, 112, row.Y, 56, {}, true);
    Paint(*row.Gen, QPalette::Base, row.Colour);
    LevelUnitLabels[unit++] = Label(panel, "dB", 171, row.Y + 3, 20);
    *row.Rec = Edit(panel, 200, row.Y, 56, {}, true);
    Paint(*row.Rec, QPalette::Base, row.Colour);
    LevelUnitLabels[unit++] = Label(panel, "dB", 259, row.Y + 3, 20);
  }
  LabEditA2Fr1->setText("-120");
  LabEditA2Fr2->setText("-120");
  ChBoxDB = new QCheckBox("dB", panel);
  ChBoxDB->setGeometry(14, 118, 60, 18);
  ChBoxDB->setChecked(true);
  connect(ChBoxDB, &QCheckBox::clicked, this, [this](bool on) { Act([&] { controller_.ChBoxDBClick(on); }); });
}

void MainWindow::BuildRecorderPanel(QWidget* panel) {
  Title(panel, "Recorder", 8, 4);
  auto* source = new QGroupBox("Source", panel);
  source->setGeometry(8, 24, 190, 66);
  RBtnGenerator = Radio(source, "1-Generator", 8, 18);
  RBtnRecDev1 = Radio(source, "RDev 1", 8, 40);
  // RBtnRecDev1 is built but hidden, at the same y as RBtnRecDev2. Its index 1 still reaches
  // RBtnSourceClick, and Sync can show it from SourceDev1.
  RBtnRecDev1->hide();
  RBtnRecDev2 = Radio(source, "2-Recording Device ", 8, 40);  // the trailing blank is the caption's own
  RBtnRecDev2->setChecked(true);
  const std::array<QRadioButton*, 3> sources{RBtnGenerator, RBtnRecDev1, RBtnRecDev2};
  // i is captured by value, so each button passes its own index: 0 for the generator, 1 for device
  // 1 and 2 for device 2.
  for (int i = 0; i < 3; ++i)
    connect(sources[i], &QRadioButton::clicked, this, [this, i] { Act([&] { controller_.RBtnSourceClick(i); }); });

  BtnRecord = Button(panel, "Record", 206, 34, 52, 25, "Record");
  ImageRecord = Picture(panel, 262, 36, "Recorder Status");
  connect(BtnRecord, &QPushButton::clicked, this, [this] { Act([&] { controller_.BtnRecordClick(); }); });

  Label(panel, "File", 8, 94);
  EditFile = Edit(panel, 8, 110, 180, "File Name", true);
  Label(panel, "Length", 196, 94);
  LabEditTime = Edit(panel, 196, 110, 84, "File Length", true);
  Label(panel, "Output Folder", 8, 134);
  EditFolder = new PathEdit(panel);
  EditFolder->setGeometry(8, 150, 150, 21);
  EditFolder->setReadOnly(true);
  BtnFolder = Button(panel, "Folder", 162, 148, 58, 25, "Choose the output folder");
  BtnExplorer = Button(panel, "Explorer", 222, 148, 62, 25, "Open the output folder");
  BtnFolder->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
  BtnExplorer->setIcon(style()->standardIcon(QStyle::SP_DirLinkIcon));
  connect(BtnFolder, &QPushButton::clicked, this, [this] { Act([&] { controller_.BrowseForOutputFolder(); }); });
  connect(BtnExplorer, &QPushButton::clicked, this, [this] { Act([&] { controller_.ExploreOutputFolder(); }); });
}

void MainWindow::AddPictureMenu(PlotImageView& view, const std::string& name) {
  // The picture is read from the view when the menu asks for it. With nothing shown, it is an
  // empty QImage. The name is captured by copy.
  new PictureMenu(view, pictureDialog_, prompter_, [&view, name](QPoint) {
    return PictureMenu::Picture{view.Shown() ? *view.Shown() : QImage(), name};
  });
}

void MainWindow::AddReadout(PlotImageView& view, int panel, PanelPlot plot) {
  // The readout is worked out on demand from the workbench's display state and the graph settings,
  // for this panel and plot, at the pointer's position.
  new PointerReadout(view, [this, panel, plot](QPoint at) {
    return PanelReadout(controller_.GetWorkbench().Display(), plots_.Graph(), panel, plot, at.x(), at.y());
  });
}

void MainWindow::BuildAnalyserPanel(QWidget* panel, int index) {
  // Panels is used at indexes 1 and 2, matching the number in the badge and the 1-to-2 loops in
  // ShowPlots and Sync.
  AnalyserPanel& p = Panels[index];
  QLabel* badge = Label(panel, QString::number(index), 8, 4, 16, 18);
  QFont big = badge->font();
  big.setPointSize(12);
  big.setBold(true);
  badge->setFont(big);

  p.WaveImage = new PlotImageView(panel);
  p.WaveImage->setGeometry(30, 5, MainImageWidth, MainImageHeight);
  AddPictureMenu(*p.WaveImage, "Waveform " + std::to_string(index));
  AddReadout(*p.WaveImage, index, PanelPlot::Waveform);
  // Only the waveform's amplitude hint ends in a blank; both hints are the
  // window's own texts.
  p.TBarAY = Bar(panel, Qt::Vertical, 6, 40, 20, 230, 1, 7, 7, "Amplitude Scale ");
  p.TBarAX = Bar(panel, Qt::Horizontal, 30, 312, 160, 20, 1, 7, 1, "Time Scale");
  p.ChBoxSplit = new QCheckBox("Split Channels", panel);
  p.ChBoxSplit->setGeometry(200, 313, 120, 18);

  p.SpectrumImage = new PlotImageView(panel);
  p.SpectrumImage->setGeometry(30, 342, MainImageWidth, MainImageHeight);
  AddPictureMenu(*p.SpectrumImage, "Spectrum " + std::to_string(index));
  AddReadout(*p.SpectrumImage, index, PanelPlot::Spectrum);
  p.TBarFY = Bar(panel, Qt::Vertical, 6, 377, 20, 230, 1, 7, 7, "Amplitude Scale");
  p.TBarFX = Bar(panel, Qt::Horizontal, 30, 655, 96, 20, 1, 5, 1, "Frequency Scale");
  p.ChBoxLn = new QCheckBox("Ln", panel);
  p.ChBoxLn->setGeometry(130, 656, 38, 18);
  p.ChBoxLn->setChecked(true);

  p.CmbBoxAin = new QComboBox(panel);
  p.CmbBoxAin->setGeometry(170, index == 1 ? 653 : 652, 200, 22);
  p.CmbBoxAin->setToolTip("Recording Devices");
  p.ImageIsAIn = Picture(panel, 391, 652, "Recording Device Status");
  p.BtnAInOpen = Button(panel, "Open", 432, 651, 65, 25, "Open/Close Recording Device");
  // Only panel 1 gets a GeneratorLabel. Sync tests the pointer before using it.
  if (index == 1) p.GeneratorLabel = Label(panel, "Generator", 232, 656);

  connect(p.TBarAX, &QSlider::valueChanged, this,
          [this, index](int v) { Act([&] { controller_.TBarAXChange(index, v); }); });
  connect(p.TBarAY, &QSlider::valueChanged, this,
          [this, index](int v) { Act([&] { controller_.TBarAYChange(index, v); }); });
  connect(p.TBarFX, &QSlider::valueChanged, this,
          [this, index](int v) { Act([&] { controller_.TBarFXChange(index, v); }); });
  connect(p.TBarFY, &QSlider::valueChanged, this,
          [this, index](int v) { Act([&] { controller_.TBarFYChange(index, v); }); });
  connect(p.ChBoxSplit, &QCheckBox::clicked, this,
          [this, index](bool on) { Act([&] { controller_.ChBoxSplitClick(index, on); }); });
  connect(p.ChBoxLn, &QCheckBox::clicked, this,
          [this, index](bool on) { Act([&] { controller_.ChBoxLnClick(index, on); }); });
  connect(p.CmbBoxAin, &QComboBox::activated, this, [this, index](int i) {
    // One connection per panel chooses the controller handler by the captured index.
    Act([&] { index == 1 ? controller_.CmbBoxAin1Change(i) : controller_.CmbBoxAin2Change(i); });
  });
  connect(p.BtnAInOpen, &QPushButton::clicked, this, [this, index] {
    Act([&] { index == 1 ? controller_.BtnAIn1OpenClick() : controller_.BtnAIn2OpenClick(); });
  });
}

void MainWindow::BuildMenu() {
  QStyle* s = style();
  // add creates an action with a standard icon and routes its trigger through Act. The handler is
  // copied into the connection.
  auto add = [this](QMenu* menu, const QString& text, QStyle::StandardPixmap icon, auto handler) {
    QAction* action = menu->addAction(style()->standardIcon(icon), text);
    connect(action, &QAction::triggered, this, [this, handler] { Act([&] { handler(); }); });
    return action;
  };
  QMenu* file = menuBar()->addMenu("&File");
  menuFolder = add(file, "Output Folder...", QStyle::SP_DirOpenIcon, [this] { controller_.BrowseForOutputFolder(); });
  menuExplorer =
      add(file, "Open Folder in File Manager", QStyle::SP_DirLinkIcon, [this] { controller_.ExploreOutputFolder(); });
  AddMeasureItems(file, MeasureMenu::File);
  file->addSeparator();
  menuExit = file->addAction(s->standardIcon(QStyle::SP_DialogCloseButton), "E&xit");
  menuExit->setShortcut(QKeySequence::Quit);
  // Exit closes the window directly, so it passes through closeEvent just as the close box does.
  connect(menuExit, &QAction::triggered, this, &QWidget::close);

  AddMeasureItems(menuBar()->addMenu("&Tests"), MeasureMenu::Tests);

  QMenu* options = menuBar()->addMenu("&Options");
  menuPlaybackDevice =
      add(options, "Playback Device...", QStyle::SP_MediaVolume, [this] { controller_.menuPlaybackDeviceClick(); });
  menuSoundDevice =
      add(options, "Recording Device...", QStyle::SP_ComputerIcon, [this] { controller_.menuSoundDeviceClick(); });
  options->addSeparator();
  // Without a picture: a checkable item with one shows its state only as a
  // faint frame round the picture, and this item is all about its state.
  menuColor1 = options->addAction("Dark Background");
  connect(menuColor1, &QAction::triggered, this, [this] { Act([&] { controller_.menuColor1Click(); }); });
  menuColor1->setCheckable(true);
  // It starts checked, and Sync then sets it from DarkBackgroundChecked.
  menuColor1->setChecked(true);
  // The live spectra's window function: none, the plain analyser, unless
  // the user asks for one.
  QMenu* windows = options->addMenu("Analyser &Window");
  auto* windowGroup = new QActionGroup(windows);
  for (const SpectrumWindow w : {SpectrumWindow::None, SpectrumWindow::Hann, SpectrumWindow::BlackmanHarris}) {
    QAction* item = windows->addAction(QString::fromUtf8(SpectrumWindowName(w)));
    // The '-' is dropped from the object name. Sync finds these items by the "menuWindow" prefix
    // and compares their data, the enum value, with the view's window.
    item->setObjectName("menuWindow" + QString::fromUtf8(SpectrumWindowName(w)).remove('-'));
    item->setCheckable(true);
    item->setChecked(w == SpectrumWindow::None);
    item->setData(static_cast<int>(w));
    // A QActionGroup is exclusive by default, so checking one item unchecks the others.
    windowGroup->addAction(item);
    connect(item, &QAction::triggered, this, [this, w] { Act([&] { controller_.AnalyserWindowClick(w); }); });
  }
  // Its size: the tick's own 4096 points unless the user asks for finer bins.
  QMenu* sizes = options->addMenu("Analyser &Size");
  auto* sizeGroup = new QActionGroup(sizes);
  for (const int points : AnalyserSizes) {
    QAction* item = sizes->addAction(QString::number(points));
    // "menuSize" plus the point count, with the count as data, lets Sync find each item and
    // compare it with the view's size.
    item->setObjectName(QString("menuSize%1").arg(points));
    item->setCheckable(true);
    item->setChecked(points == PlainAnalyserSize);
    item->setData(points);
    sizeGroup->addAction(item);
    connect(item, &QAction::triggered, this, [this, points] { Act([&] { controller_.AnalyserSizeClick(points); }); });
  }

  QMenu* help = menuBar()->addMenu("&Help");
  menuHelpContents =
      add(help, "&Help Contents", QStyle::SP_DialogHelpButton, [this] { controller_.menuHelpContentsClick(); });
  menuHelpContents->setShortcut(QKeySequence::HelpContents);
  menuAbout = help->addAction(s->standardIcon(QStyle::SP_MessageBoxInformation), "&About");
  connect(menuAbout, &QAction::triggered, this, [this] {
    // The About box is modal and local. exec blocks until OK or close, and the dialog is destroyed
    // when the lambda returns.
    AboutWindow about(this);
    about.exec();
  });
}

void MainWindow::AddMeasureItems(QMenu* menu, MeasureMenu which) {
  const std::vector<MeasureWindowLine>& table = MeasureWindowTable();
  std::vector<size_t> lines;
  for (size_t line = 0; line < table.size(); ++line) {
    if (table[line].Entry.Menu == which) lines.push_back(line);
  }
  std::stable_sort(lines.begin(), lines.end(),
                   [&table](size_t a, size_t b) { return table[a].Entry.MenuOrder < table[b].Entry.MenuOrder; });
  for (const size_t line : lines) {
    const MeasureWindowEntry& entry = table[line].Entry;
    if (entry.SeparatorBefore) menu->addSeparator();
    QAction* action = menu->addAction(style()->standardIcon(table[line].Icon), QString::fromStdString(entry.MenuText));
    action->setObjectName(QString::fromStdString(entry.ActionName));
    // entry refers into the table that MeasureWindowTable returns by reference, so the connection
    // relies on that table lasting as long as the action. line is copied.
    connect(action, &QAction::triggered, this,
            [this, &entry, line] { Act([&] { controller_.MeasureMenuClick(entry, line); }); });
  }
}

void MainWindow::Create() {
  // FormCreate runs through Act, so the first Sync fills every widget before the window is placed.
  // The remembered rectangle is used when PlaceAsRemembered accepts it. Otherwise the window is
  // fitted and centred on the screen. The plot images are shown last.
  Act([&] { controller_.FormCreate(); });
  const std::optional<WindowPlace>& place = controller_.RememberedWindowPlace();
  if (!place || !PlaceAsRemembered(*this, QRect(place->X, place->Y, place->Width, place->Height))) {
    FitAndCentreOnScreen(*this);
  }
  ShowPlots();
}

void MainWindow::StartTimers() {
  // The workbench gets both callbacks before either Qt timer starts, so the first tick already
  // finds them.
  controller_.GetWorkbench().SetTimers({[this] { RunRefresh(); }, [this] { RunStatus(); }});
  timer100ms_.start();
  timerStatus_.start();
}

void MainWindow::RunRefresh() {
  // A refresh tick runs the controller's handler and a sync, then repaints the four plot images. A
  // status tick only runs its handler and the sync.
  Act([&] { controller_.Timer100msTimer(); });
  ShowPlots();
}

void MainWindow::RunStatus() {
  Act([&] { controller_.TimerStatusTimer(); });
}

void MainWindow::ShowPlots() {
  for (int i = 1; i <= 2; ++i) {
    Panels[i].WaveImage->Show(plots_.WaveImage(i));
    Panels[i].SpectrumImage->Show(plots_.SpectrumImage(i));
  }
}

void MainWindow::Sync() {
  // Only the bars report programmatic changes (valueChanged); the other
  // widgets' signals (clicked, textEdited, activated) come from the user alone.
  const MainView& v = controller_.View();
  if (!SameText(windowTitle(), v.Caption)) setWindowTitle(QString::fromStdString(v.Caption));
  SyncButton(RBtnWhiteNoise, v.WhiteNoiseButton);
  SyncButton(RBtnSine, v.SineButton);
  SyncButton(RBtnPulse, v.PulseButton);
  SyncText(LabEditFr1, v.FreqEdit1);
  SyncText(LabEditFr2, v.FreqEdit2);
  MarkProblem(LabEditFr1, v.FreqProblem1);
  MarkProblem(LabEditFr2, v.FreqProblem2);
  SyncBar(TrBarFr1, v.FreqBar1);
  SyncBar(TrBarFr2, v.FreqBar2);
  SyncBar(TrBarTShift, v.ShiftBar);
  SyncText(LabEditTShift, v.ShiftEdit);
  SyncBar(TrBarP1Width, v.WidthBar1);
  SyncBar(TrBarP2Width, v.WidthBar2);
  SyncText(LabEditP1Width, v.WidthEdit1);
  SyncText(LabEditP2Width, v.WidthEdit2);

  SyncSelector(CmbBoxAOut, BtnWOutOpen, ImageIsAOut, v.Playback);
  SyncBar(TrBarVolume, v.VolumeBar);
  SyncLabel(LabGetVolume, v.VolumeText);

  SyncText(LabEdit_Fr1, v.MeterFreq1);
  SyncText(LabEdit_Fr2, v.MeterFreq2);
  // The views and edits are matched by position, in the order BuildMeterPanel filled
  // LevelUnitLabels.
  const std::array<const EditView*, 4> levels{&v.MeterGen1, &v.MeterRec1, &v.MeterGen2, &v.MeterRec2};
  const std::array<QLineEdit*, 4> levelEdits{LabEditA1Fr1, LabEditA2Fr1, LabEditA1Fr2, LabEditA2Fr2};
  for (int i = 0; i < 4; ++i) {
    SyncText(levelEdits[i], *levels[i]);
    SyncLabel(LevelUnitLabels[i], levels[i]->Label);
  }
  SyncButton(ChBoxDB, v.DbBox);

  SyncButton(RBtnGenerator, v.SourceGenerator);
  SyncButton(RBtnRecDev1, v.SourceDev1);
  SyncButton(RBtnRecDev2, v.SourceDev2);
  SyncButton(BtnRecord, v.RecordButton);
  SyncPicture(ImageRecord, v.RecordPicture);
  SyncText(EditFile, {v.FileText, ""});
  SyncText(LabEditTime, {v.LengthText, ""});
  SyncText(EditFolder, {v.FolderText, ""});

  for (int i = 1; i <= 2; ++i) {
    AnalyserPanel& p = Panels[i];
    const AnalyserPanelView& pv = v.Panels[i];
    SyncBar(p.TBarAX, pv.TimeScaleBar);
    SyncBar(p.TBarAY, pv.WaveAmpBar);
    SyncBar(p.TBarFX, pv.FreqSpanBar);
    SyncBar(p.TBarFY, pv.SpecAmpBar);
    SyncButton(p.ChBoxSplit, pv.SplitBox);
    SyncButton(p.ChBoxLn, pv.LnBox);
    SyncSelector(p.CmbBoxAin, p.BtnAInOpen, p.ImageIsAIn, pv.Selector);
    if (p.GeneratorLabel) SyncVisible(p.GeneratorLabel, pv.GeneratorLabelVisible);
  }
  if (menuColor1->isChecked() != v.DarkBackgroundChecked) menuColor1->setChecked(v.DarkBackgroundChecked);
  // findChildren searches recursively, so it finds the actions inside the submenus of the menu
  // bar. Each item is checked when its data equals the view's window.
  for (QAction* item : menuBar()->findChildren<QAction*>(QRegularExpression("^menuWindow"))) {
    const bool chosen = item->data().toInt() == static_cast<int>(v.AnalyserWindow);
    if (item->isChecked() != chosen) item->setChecked(chosen);
  }
  for (QAction* item : menuBar()->findChildren<QAction*>(QRegularExpression("^menuSize"))) {
    const bool chosen = item->data().toInt() == v.AnalyserSize;
    if (item->isChecked() != chosen) item->setChecked(chosen);
  }
  // These three menu commands and the Folder button share one enable flag. Sync leaves Explorer
  // and Exit alone.
  for (QAction* command : {menuFolder, menuPlaybackDevice, menuSoundDevice}) {
    if (command->isEnabled() != v.FolderAndSoundCommandsEnabled) command->setEnabled(v.FolderAndSoundCommandsEnabled);
  }
  SyncEnabled(BtnFolder, v.FolderAndSoundCommandsEnabled);
  // Without anything to say the window keeps its usual size.
  if (!v.StatusText.empty() && !statusLine_) {
    statusLine_ = statusBar();
    // The window grows by the line where the screen has room for it.
    const bool whole = size() == maximumSize();
    setMaximumSize(sizeHint());
    if (whole) FitAndCentreOnScreen(*this);
  }
  if (statusLine_) {
    if (!SameText(statusLine_->currentMessage(), v.StatusText)) {
      statusLine_->showMessage(QString::fromStdString(v.StatusText));
    }
    // Once made, the bar is hidden again whenever the status text becomes empty.
    SyncVisible(statusLine_, !v.StatusText.empty());
  }
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  // Only wheel events on the enabled volume bar are taken. Every other event goes on as usual.
  if (watched != TrBarVolume || event->type() != QEvent::Wheel || !TrBarVolume->isEnabled()) {
    return QMainWindow::eventFilter(watched, event);
  }
  // A notch is 120; a touchpad sends smaller turns, gathered up to one.
  volumeWheel_ += static_cast<QWheelEvent*>(event)->angleDelta().y();
  // Three touchpad turns of 50 gather to 150, which gives one step up and keeps 30. A turn of -240
  // gives two steps down.
  while (volumeWheel_ >= 120 || volumeWheel_ <= -120) {
    const int notch = volumeWheel_ > 0 ? 1 : -1;
    volumeWheel_ -= 120 * notch;
    // triggerAction raises actionTriggered, so each notch lands on a whole percent through the
    // handler connected in BuildOutputPanel.
    TrBarVolume->triggerAction(notch > 0 ? QAbstractSlider::SliderSingleStepAdd : QAbstractSlider::SliderSingleStepSub);
  }
  // Returning true stops the slider's own wheel handling, which would move it by three steps.
  return true;
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // closed_ makes the teardown run only once, even if a second close event arrives. The event is
  // accepted every time.
  if (!closed_) {
    timer100ms_.stop();
    timerStatus_.stop();
    // The place is saved before FormCloseQuery runs, while the window still has its shown position
    // and size.
    controller_.RememberWindowPlace({pos().x(), pos().y(), width(), height()});
    RunHandler(prompter_, [&] { controller_.FormCloseQuery(); });
    closed_ = true;
  }
  event->accept();
}

}  // namespace brevanto
