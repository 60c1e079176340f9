#pragma once
// A logout, a shutdown or `kill` asks a program to end with SIGTERM, a closed
// terminal with SIGHUP, Ctrl+C in the terminal it was started from with SIGINT.
// While this object lives, each one calls onSignal on the thread that made it, from
// its event loop, so that the program ends the way its own Exit ends it. A second
// signal while it ends ends the process at once, as the signal would have without
// this object; a signal the program was started ignoring (nohup, or started in the
// background of a shell) stays ignored. One at a time.
#include <QObject>
#include <csignal>
#include <functional>

class QSocketNotifier;

class TTerminationSignals final : public QObject {
 public:
  explicit TTerminationSignals(std::function<void()> onSignal);
  ~TTerminationSignals() override;
  TTerminationSignals(const TTerminationSignals&) = delete;
  TTerminationSignals& operator=(const TTerminationSignals&) = delete;

 private:
  void Drain();

  std::function<void()> onSignal_;
  QSocketNotifier* notifier_ = nullptr;
  struct sigaction previousTerm_ {};
  struct sigaction previousHup_ {};
  struct sigaction previousInt_ {};
};
