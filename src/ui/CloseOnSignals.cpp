#include "ui/CloseOnSignals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <cerrno>

namespace brevanto {

namespace {

constexpr std::array<int, 3> CloseSignals = {SIGTERM, SIGINT, SIGHUP};

// The write end of the pipe, for the handler, which may do nothing more.
volatile sig_atomic_t signalPipe = -1;

void WriteSignal(int) {
  const int savedErrno = errno;
  const char byte = 1;
  // Full pipe: a close is on its way already.
  if (::write(signalPipe, &byte, 1) < 0) {
  }
  errno = savedErrno;
}

void SetHandler(void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (const int signal : CloseSignals) sigaction(signal, &action, nullptr);
}

}  // namespace

CloseOnSignals::CloseOnSignals(QWidget& window) : window_(window) {
  if (::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) return;  // the signals then end the program as they would
  signalPipe = pipe_[1];
  notifier_ = std::make_unique<QSocketNotifier>(pipe_[0], QSocketNotifier::Read);
  connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { Received(); });
  SetHandler(WriteSignal);
}

CloseOnSignals::~CloseOnSignals() {
  if (pipe_[0] < 0) return;
  SetHandler(SIG_DFL);
  signalPipe = -1;
  notifier_.reset();
  ::close(pipe_[0]);
  ::close(pipe_[1]);
}

void CloseOnSignals::Received() {
  char bytes[16];
  while (::read(pipe_[0], bytes, sizeof bytes) > 0) {
  }
  window_.close();
}

}  // namespace brevanto
