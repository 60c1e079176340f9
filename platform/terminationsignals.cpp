#include "platform/terminationsignals.h"

#include <QSocketNotifier>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace {

// The handler may only write a byte: Qt may not be called from it. The event loop
// hears the byte through the pipe's far end.
int g_pipe[2] = {-1, -1};

extern "C" void OnTerminationSignal(int signal) {
  const int saved = errno;
  const char byte = static_cast<char>(signal);
  [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1);
  errno = saved;
}

void Handle(int signal, struct sigaction& previous) {
  ::sigaction(signal, nullptr, &previous);
  // A program started to outlive its terminal (nohup) keeps ignoring the hang-up,
  // and one started in a shell's background keeps ignoring Ctrl+C.
  if (previous.sa_handler == SIG_IGN) return;
  struct sigaction action {};
  action.sa_handler = OnTerminationSignal;
  sigemptyset(&action.sa_mask);
  // A second signal finds the default again and ends the process.
  action.sa_flags = SA_RESTART | SA_RESETHAND;
  ::sigaction(signal, &action, nullptr);
}

}  // namespace

TTerminationSignals::TTerminationSignals(std::function<void()> onSignal) : onSignal_(std::move(onSignal)) {
  if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    g_pipe[0] = g_pipe[1] = -1;
    return;
  }
  notifier_ = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, &TTerminationSignals::Drain);
  Handle(SIGTERM, previousTerm_);
  Handle(SIGHUP, previousHup_);
  Handle(SIGINT, previousInt_);
}

TTerminationSignals::~TTerminationSignals() {
  if (!notifier_) return;
  ::sigaction(SIGTERM, &previousTerm_, nullptr);
  ::sigaction(SIGHUP, &previousHup_, nullptr);
  ::sigaction(SIGINT, &previousInt_, nullptr);
  delete notifier_;
  ::close(g_pipe[0]);
  ::close(g_pipe[1]);
  g_pipe[0] = g_pipe[1] = -1;
}

void TTerminationSignals::Drain() {
  char bytes[16];
  bool signalled = false;
  while (::read(g_pipe[0], bytes, sizeof bytes) > 0) signalled = true;
  if (signalled && onSignal_) onSignal_();
}
