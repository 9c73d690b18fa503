#pragma once
// Messages and questions as message boxes. A message may be raised while the
// engine lock is held, so it is queued and shown once control is back in the
// event loop; a question is asked at once (never under the lock).

#include <QObject>
#include <QPointer>
#include <QWidget>

#include "engine/Prompter.h"

namespace brevanto {

class QtPrompter final : public QObject, public Prompter {
  Q_OBJECT
 public:
  explicit QtPrompter(QObject* parent = nullptr) : QObject(parent) {}
  // The window the boxes are centred on; none centres them on the screen.
  void SetOwner(QWidget* owner) { owner_ = owner; }

  void Message(const std::string& text) override;
  bool Confirm(const std::string& text) override;

 private:
  QPointer<QWidget> owner_;
};

}  // namespace brevanto
