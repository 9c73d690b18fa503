#pragma once
// SIGTERM, SIGINT and SIGHUP (a logout, Ctrl-C in the terminal, `kill`)
// close the window the normal way, as its close box does: the recording is
// finished, the devices are closed and the settings saved. The handler only
// writes a byte to a pipe; the window is closed on the UI thread when the
// event loop reads it.

#include <QObject>
#include <QSocketNotifier>
#include <QWidget>
#include <memory>

namespace brevanto {

class CloseOnSignals final : public QObject {
 public:
  // Installs the handlers; one instance at a time. `window` is closed on
  // the first of these signals; the handlers stay until this goes.
  explicit CloseOnSignals(QWidget& window);
  ~CloseOnSignals() override;
  CloseOnSignals(const CloseOnSignals&) = delete;
  CloseOnSignals& operator=(const CloseOnSignals&) = delete;

 private:
  void Received();

  QWidget& window_;
  int pipe_[2] = {-1, -1};
  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace brevanto
