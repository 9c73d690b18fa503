/*
 * Watches the view's events through an event filter. Each mouse move asks the reading function for
 * the text at the pointer and places a label beside it, clamped inside the view, and leaving the
 * view hides the label.
 */
#include "ui/PointerReadout.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QWidget>
#include <algorithm>

namespace brevanto {

PointerReadout::PointerReadout(QWidget& view, Reading reading)
    : QObject(&view), view_(view), reading_(std::move(reading)), label_(new QLabel(&view)) {
  view.setMouseTracking(true);
  label_->setObjectName("Readout");
  label_->setStyleSheet("QLabel { background: #FFFFE0; color: black; border: 1px solid #808080; padding: 1px 3px; }");
  // The label lets mouse events through to the view, so moves over it still reach the filter and
  // the readout keeps following.
  label_->setAttribute(Qt::WA_TransparentForMouseEvents);
  label_->hide();
  view.installEventFilter(this);
}

QString PointerReadout::Text() const { return label_->isVisible() ? label_->text() : QString(); }

void PointerReadout::ShowAt(QPoint pos) {
  const std::string text = reading_ ? reading_(pos) : std::string();
  if (text.empty()) return Hide();
  label_->setText(QString::fromStdString(text));
  label_->adjustSize();
  // Beside the pointer, kept inside the view.
  QPoint place = pos + QPoint(14, 10);
  // Keeps the label's right edge inside the view: a view 300 wide, a label 80 wide and the pointer
  // at x 290 give 304, which becomes 220. A view narrower than the label pins it at 0.
  place.setX(std::max(0, std::min(place.x(), view_.width() - label_->width())));
  place.setY(std::max(0, std::min(place.y(), view_.height() - label_->height())));
  label_->move(place);
  label_->show();
  label_->raise();
}

void PointerReadout::Hide() { label_->hide(); }

bool PointerReadout::eventFilter(QObject* watched, QEvent* event) {
  if (watched == &view_) {
    if (event->type() == QEvent::MouseMove) ShowAt(static_cast<QMouseEvent*>(event)->position().toPoint());
    if (event->type() == QEvent::Leave) Hide();
  }
  // Returns false so the view still handles every event itself.
  return false;
}

}  // namespace brevanto
