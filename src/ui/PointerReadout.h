#pragma once
// A small label that follows the pointer over a plot and says what the
// point under it reads ("1.00 kHz, -20.0 dB"), kept inside the view; hidden
// where the point reads nothing and when the pointer leaves.

#include <QObject>
#include <QPoint>
#include <QString>
#include <functional>
#include <string>

class QLabel;
class QWidget;

namespace brevanto {

class PointerReadout final : public QObject {
 public:
  // The reading at a point of the view, in its coordinates; empty for none.
  using Reading = std::function<std::string(QPoint)>;

  // Owned by `view`, which it turns mouse tracking on for.
  PointerReadout(QWidget& view, Reading reading);

  // The label's text while it shows, else empty.
  QString Text() const;
  // Reads the point `pos` of the view and moves the label beside it.
  void ShowAt(QPoint pos);
  void Hide();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget& view_;
  Reading reading_;
  QLabel* label_;
};

}  // namespace brevanto
