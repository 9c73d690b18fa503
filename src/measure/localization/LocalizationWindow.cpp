#include "measure/localization/LocalizationWindow.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QStyle>

#include "measure/localization/LocalizationPictures.h"
#include "ui/MeasureWindowStyle.h"
#include "ui/MeasureWindowTable.h"

namespace brevanto {

namespace {

constexpr int DelayPixelSize = 13;
constexpr int PositionPixelSize = 37;

QFrame* PlaceBlackShape(QWidget* parent, int x, int y, int w, int h) {
  auto* shape = new QFrame(parent);
  shape->setGeometry(x, y, w, h);
  shape->setAutoFillBackground(true);
  QPalette palette = shape->palette();
  palette.setColor(QPalette::Window, Qt::black);
  shape->setPalette(palette);
  return shape;
}

// A read-only box of the window: the text shows, the user cannot type.
QLineEdit* PlaceReadOnlyEdit(QWidget* parent, int x, int y, int w, int h, const QString& text, int pixelSize,
                             const QString& hint) {
  QLineEdit* edit = PlaceEdit(parent, x, y, w, h, text, pixelSize, FontStyle::Bold);
  edit->setReadOnly(true);
  edit->setToolTip(hint);
  return edit;
}

// Shows `text` whole in a read-only box: in the box's font if it fits,
// otherwise in the largest smaller size that fits, so a long value is never
// scrolled out of sight (a box scrolls to its end and hides the sign).
void ShowWhole(QLineEdit& edit, const QString& text, int pixelSize) {
  // The timer shows the same text ten times a second, mostly while hidden;
  // measuring fonts for it again would be wasted work.
  if (edit.text() == text) return;
  // The room a line edit leaves for text: its frame, its fixed inner margin
  // of 2 pixels a side, and one pixel for the cursor.
  const int frame = edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &edit);
  const QMargins margins = edit.textMargins();
  const int room = edit.width() - 2 * frame - 2 * 2 - 1 - margins.left() - margins.right();
  QFont font = edit.font();
  for (int size = pixelSize; size > 1; --size) {
    font.setPixelSize(size);
    if (QFontMetrics(font).horizontalAdvance(text) <= room) break;
  }
  edit.setFont(font);
  edit.setText(text);
  edit.home(false);
}

// The caption of a labeled edit sits on the edit's left, centred on its height.
void PlaceEditLabel(QWidget* parent, const QLineEdit& edit, const QString& text, int pixelSize) {
  QLabel* label = PlaceLabel(parent, 0, 0, text, pixelSize);
  const QRect place = edit.geometry();
  label->move(place.left() - 3 - label->width(), place.top() + (place.height() - label->height()) / 2);
}

}  // namespace

LocalizationWindow::LocalizationWindow(Engine& engine, float& soundSpeed, Prompter& prompter,
                                       const FormatSettings& format, QWidget* owner)
    : QWidget(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      localization_(engine, soundSpeed, prompter, format) {
  setObjectName("TFormPropagation");
  setWindowTitle("Microphone Localization Test");
  ApplyMeasureWindowLook(*this);
  setFixedSize(625, 338);

  QLabel* title = PlaceLabel(this, 110, 5, "The temperature dependence of the speed of a sound wave through dry air");
  title->setObjectName("Label1");
  BuildPictures();

  labEditVelocity_ =
      PlaceEdit(this, 180, 90, 45, 24, QString::fromStdString(localization_.SpeedText()), 13, FontStyle::Bold);
  labEditVelocity_->setObjectName("LabEditVelocity");
  // "Found", and the label's trailing blank, are the window's own texts, not
  // typos.
  labEditVelocity_->setToolTip("Speed of Found");
  PlaceEditLabel(this, *labEditVelocity_, "Speed of Sound, m/s ", 0);
  editPulseDelay_ = PlaceReadOnlyEdit(this, 414, 90, 43, 24, "000", DelayPixelSize, "Pulse Delay");
  editPulseDelay_->setObjectName("EditPulseDelay");
  labNoPulse_ = PlaceLabel(this, 520, 95, "no pulse", 13);
  labNoPulse_->setObjectName("LabNoPulse");
  labNoPulse_->setStyleSheet("color: #C00000");
  labNoPulse_->hide();  // until a refresh has measured
  labEditXi_ = PlaceReadOnlyEdit(this, 276, 223, 79, 53, "", PositionPixelSize, "Microphone Distance");
  labEditXi_->setObjectName("LabEditXi");
  PlaceEditLabel(this, *labEditXi_, "X (cm) =", 21);

  PlaceLabel(this, 70, 131, "Left")->setObjectName("LabLeft");
  PlaceLabel(this, 552, 131, "Right")->setObjectName("LabRight");
  PlaceBlackShape(this, 70, 199, 493, 2)->setObjectName("Shape1");
  PlaceBlackShape(this, 313, 190, 3, 16)->setObjectName("Shape2");
  PlaceLabel(this, 64, 204, "-X", 13)->setObjectName("LabX_");
  PlaceLabel(this, 313, 207, "0")->setObjectName("Lab0");
  PlaceLabel(this, 558, 204, "X", 13)->setObjectName("LabX");
  QPushButton* btnClose = PlaceButton(this, 280, 294, 65, 25, "Close", "Close");
  btnClose->setObjectName("BtnClose");

  connect(labEditVelocity_, &QLineEdit::textChanged, this, [this] { LabEditVelocityChange(); });
  connect(btnClose, &QPushButton::clicked, this, [this] { close(); });
  timer1_.setInterval(100);
  connect(&timer1_, &QTimer::timeout, this, [this] { Timer1Timer(); });
  timer1_.start();
}

void LocalizationWindow::BuildPictures() {
  using namespace std::placeholders;
  new PictureWidget(this, QRect(8, 24, 605, 41), PaintVelocityTable);
  new PictureWidget(this, QRect(262, 78, 111, 55), PaintFormula);
  new PictureWidget(this, QRect(460, 90, 55, 25), PaintDelayUnit);
  new PictureWidget(this, QRect(40, 145, 48, 48), std::bind(PaintSpeaker, _1, _2, Facing::Right));
  new PictureWidget(this, QRect(544, 145, 48, 48), std::bind(PaintSpeaker, _1, _2, Facing::Left));
  new PictureWidget(this, QRect(99, 131, 64, 64), std::bind(PaintPulse, _1, _2, Facing::Right));
  new PictureWidget(this, QRect(478, 134, 64, 64), std::bind(PaintPulse, _1, _2, Facing::Left));
  new PictureWidget(this, QRect(291, 145, 48, 48), PaintMicrophone);
}

void LocalizationWindow::Refresh() {
  localization_.Refresh();
  ShowWhole(*editPulseDelay_, QString::fromStdString(localization_.DelayText()), DelayPixelSize);
  labNoPulse_->setVisible(!localization_.Heard());
}

void LocalizationWindow::Timer1Timer() {
  localization_.TimerTick();
  ShowWhole(*labEditXi_, QString::fromStdString(localization_.PositionText()), PositionPixelSize);
}

void LocalizationWindow::LabEditVelocityChange() {
  localization_.SpeedTextChanged(labEditVelocity_->text().toStdString());
}

void LocalizationWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (event->spontaneous()) return;
  localization_.Show();
  timer1_.start();
}

void LocalizationWindow::closeEvent(QCloseEvent* event) {
  timer1_.stop();
  localization_.Close();
  event->accept();
}

namespace {

// Measures on every refresh while the window is shown.
class LocalizationHandle final : public MeasureWindowHandle {
 public:
  LocalizationHandle(const MeasureWindowServices& services, QWidget* owner)
      : window_(services.Plot.Bench.Engine, services.Workbench.Settings().SoundSpeed, services.Plot.Ask,
                services.Plot.Format, owner) {}
  QWidget& Widget() override { return window_; }
  bool RefreshDue() override { return window_.Model().Figures().LocalizationOn; }
  void Refresh() override { window_.Refresh(); }
  bool HoldsGenerator() override { return window_.isVisible(); }

 private:
  LocalizationWindow window_;
};

}  // namespace

MeasureWindowLine LocalizationWindowLine() {
  return {.Entry = {.MenuText = "Microphone Localization Test...",
                    .ActionName = "menuLocalization",
                    .Menu = MeasureMenu::Tests,
                    .MenuOrder = 1,
                    .NeedsDevices = true,
                    .Mode = GeneratorMode::Pulses},
          .Icon = QStyle::SP_MediaSkipForward,
          .Make = [](const MeasureWindowServices& services, QWidget* owner) {
            return std::make_unique<LocalizationHandle>(services, owner);
          }};
}

}  // namespace brevanto
