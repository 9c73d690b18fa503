#pragma once
// Where top-level windows open: centred on the screen or over their owner,
// from the size of their frame as laid out, and never with their top-left
// corner off the screen, so a window larger than a small screen still shows
// its title bar, menu and left panels.

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QWidget>

namespace brevanto {

// The top-left corner that centres a frame of `frame` size on `area`, moved
// back onto `screen` as far as the frame fits, and to the screen's top-left
// corner where it does not.
QPoint CentredTopLeft(const QRect& area, const QSize& frame, const QRect& screen);

// Centres `window` on the available area of the screen it opens on, after
// laying it out, so its real size counts rather than a default one. The
// desktop adds its title bar and border only when the window first shows;
// the window is centred again then, from that frame.
void CentreOnScreen(QWidget& window);

// The size a window of `whole` size (its contents unscrolled) takes on a
// screen of `available` size whose desktop adds `frame` round it: the whole
// size where it fits, else as much as fits along each axis.
QSize FittedSize(const QSize& whole, const QSize& available, const QSize& frame);

// Sizes `window` to its size hint, or to the screen's available area where
// that is smaller (the window then scrolls its contents), and centres it on
// the screen; again once the desktop has framed it.
void FitAndCentreOnScreen(QWidget& window);

// The top-left corner of a frame of `frame` size remembered at `topLeft`,
// moved onto `screen` as far as the frame fits (its top-left corner first).
QPoint KeptOnScreen(const QPoint& topLeft, const QSize& frame, const QRect& screen);

// Puts `window` where the user last left it: `place` is its frame's top-left
// and its size, the size held within the window's limits and the screen,
// and the frame kept on the screen; again once the desktop has framed it.
// False, with the window untouched, when no screen shows the place's title
// bar (a screen since unplugged): the caller places it its own way.
bool PlaceAsRemembered(QWidget& window, const QRect& place);

// Centres `window` over `owner` (on the owner's screen), or on its screen
// when there is no owner or the owner is hidden; again once framed, as above.
void CentreOver(QWidget& window, const QWidget* owner);

}  // namespace brevanto
