#include "ui/WindowPlacement.h"

#include <algorithm>
#include <functional>

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>

namespace brevanto {

namespace {

// Along one axis: centred on [areaStart, areaStart + areaLength), then kept
// within [screenStart, screenStart + screenLength) as far as it fits.
int CentredStart(int areaStart, int areaLength, int length, int screenStart, int screenLength) {
  const int centred = areaStart + (areaLength - length) / 2;
  const int last = std::max(screenStart, screenStart + screenLength - length);
  return std::clamp(centred, screenStart, last);
}

QRect AvailableArea(const QWidget& window) {
  const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry() : QRect();
}

// The frame's size once laid out: before the window is first shown, this is
// the size of its contents (the desktop adds its title bar only then).
QSize LaidOutFrameSize(QWidget& window) {
  window.adjustSize();
  return window.frameGeometry().size();
}

// Centres a window again at its first paint, by when the desktop has framed
// it, if it has a frame at all; then goes.
class RecentreWhenFramed final : public QObject {
 public:
  RecentreWhenFramed(QWidget& window, std::function<void()> centre)
      : QObject(&window), window_(window), centre_(std::move(centre)) {
    window.installEventFilter(this);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == &window_ && event->type() == QEvent::Paint) {
      window_.removeEventFilter(this);
      if (window_.frameGeometry().size() != window_.size()) centre_();
      deleteLater();
    }
    return false;
  }

 private:
  QWidget& window_;
  std::function<void()> centre_;
};

// Places `window` by `centre` now and, if it is not shown yet, once more
// when the desktop has framed it.
void PlaceNowAndWhenFramed(QWidget& window, const std::function<void()>& centre) {
  centre();
  if (!window.isVisible()) new RecentreWhenFramed(window, centre);
}

}  // namespace

QPoint CentredTopLeft(const QRect& area, const QSize& frame, const QRect& screen) {
  return {CentredStart(area.left(), area.width(), frame.width(), screen.left(), screen.width()),
          CentredStart(area.top(), area.height(), frame.height(), screen.top(), screen.height())};
}

void CentreOnScreen(QWidget& window) {
  PlaceNowAndWhenFramed(window, [&window] {
    const QRect screen = AvailableArea(window);
    if (!screen.isEmpty()) window.move(CentredTopLeft(screen, LaidOutFrameSize(window), screen));
  });
}

QSize FittedSize(const QSize& whole, const QSize& available, const QSize& frame) {
  return whole.boundedTo(available - frame).expandedTo(QSize(1, 1));
}

void FitAndCentreOnScreen(QWidget& window) {
  PlaceNowAndWhenFramed(window, [&window] {
    const QRect screen = AvailableArea(window);
    if (screen.isEmpty()) return;
    const QSize frame = window.frameGeometry().size() - window.size();
    window.resize(FittedSize(window.sizeHint().boundedTo(window.maximumSize()), screen.size(), frame));
    window.move(CentredTopLeft(screen, window.size() + frame, screen));
  });
}

QPoint KeptOnScreen(const QPoint& topLeft, const QSize& frame, const QRect& screen) {
  const auto along = [](int start, int length, int screenStart, int screenLength) {
    return std::clamp(start, screenStart, std::max(screenStart, screenStart + screenLength - length));
  };
  return {along(topLeft.x(), frame.width(), screen.left(), screen.width()),
          along(topLeft.y(), frame.height(), screen.top(), screen.height())};
}

bool PlaceAsRemembered(QWidget& window, const QRect& place) {
  // The title bar's middle, a little below the frame's top edge.
  const QScreen* screen = QGuiApplication::screenAt(place.topLeft() + QPoint(place.width() / 2, 8));
  if (!screen) return false;
  const QRect area = screen->availableGeometry();
  PlaceNowAndWhenFramed(window, [&window, place, area] {
    const QSize frame = window.frameGeometry().size() - window.size();
    const QSize wanted = place.size().boundedTo(window.maximumSize()).expandedTo(window.minimumSize());
    window.resize(FittedSize(wanted, area.size(), frame));
    window.move(KeptOnScreen(place.topLeft(), window.size() + frame, area));
  });
  return true;
}

void CentreOver(QWidget& window, const QWidget* owner) {
  PlaceNowAndWhenFramed(window, [&window, owner] {
    const QRect screen = AvailableArea(owner ? *owner : window);
    const QRect area = owner && owner->isVisible() ? owner->frameGeometry() : screen;
    if (area.isEmpty()) return;
    QSize frame = LaidOutFrameSize(window);
    // A window that may change its size takes the size it asks for, or the
    // screen's where that is smaller (not the two thirds of a screen Qt
    // gives a window of its own accord).
    if (!screen.isEmpty() && window.minimumSize() != window.maximumSize()) {
      const QSize border = frame - window.size();
      window.resize(FittedSize(window.sizeHint(), screen.size(), border).expandedTo(window.minimumSizeHint()));
      frame = window.size() + border;
    }
    window.move(CentredTopLeft(area, frame, screen.isEmpty() ? area : screen));
  });
}

}  // namespace brevanto
