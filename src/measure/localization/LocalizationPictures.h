#pragma once
// The pictures of the microphone localization window, drawn by us: the
// speed-of-sound table, the formula, the unit caption and the icons of the
// loudspeakers, pulses and microphone.

#include <functional>

#include <QPainter>
#include <QWidget>

namespace brevanto {

// A fixed-size picture painted by a function.
class PictureWidget final : public QWidget {
 public:
  using Painter = std::function<void(QPainter&, const QSize&)>;
  PictureWidget(QWidget* parent, const QRect& place, Painter paint);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Painter paint_;
};

// Speed of sound in dry air from -25 to 35 degrees Celsius.
void PaintVelocityTable(QPainter& p, const QSize& size);
// X = c * dt / 2 as a fraction.
void PaintFormula(QPainter& p, const QSize& size);
// The unit of the delay box: "Δt, ms".
void PaintDelayUnit(QPainter& p, const QSize& size);
// Which way a picture faces: the left loudspeaker and its pulse face right,
// towards the microphone; the right ones face left.
enum class Facing { Right, Left };

// A loudspeaker facing the microphone.
void PaintSpeaker(QPainter& p, const QSize& size, Facing facing);
// A short pulse with an arrow towards the microphone.
void PaintPulse(QPainter& p, const QSize& size, Facing facing);
void PaintMicrophone(QPainter& p, const QSize& size);

}  // namespace brevanto
