/*
 * Manages a port's timer and status triggers. Each trigger has a handle made of a serial number
 * and a kind, and each is one-shot. Add creates a trigger inactive, and Set arms it. The dispatch
 * thread calls Check, which disarms the triggers that met their conditions and returns their
 * messages. It uses TimerWait to decide how long to sleep. watchOutput_ and outputSent_ are
 * atomics, so the output side can read and set them without lock_.
 */
#include "serial/core/SerTriggers.h"

#include "serial/core/SerErrorCodes.h"
#include "serial/core/SerLineControl.h"
#include "serial/core/SerOutputRing.h"

namespace {

// The largest serial that still fits a 16-bit handle: 8191 << 3 | 7 is 65535.
constexpr int kMaxSerial = 0xFFFF >> 3;

}  // namespace

void TSerTriggers::Clear() {
  std::lock_guard lock(lock_);
  timers_.clear();
  status_.clear();
  nextSerial_ = 1;
  UpdateWatchOutputLocked();
}

int TSerTriggers::NewHandle(int kind) {
  // The atomic fetch_add lets this run without lock_. With serial 2 and the timer kind 6, the
  // handle is 22.
  const int serial = nextSerial_.fetch_add(1);
  if (serial > kMaxSerial) {
    // Pins the counter once it is exhausted, so later calls keep failing instead of counting on
    // toward overflow.
    nextSerial_ = kMaxSerial + 1;
    return SerErr::NoMoreTriggers;
  }
  return serial << 3 | kind;
}

int TSerTriggers::AddTimer() {
  const int handle = NewHandle(SerTriggerKind::Timer);
  if (handle < 0) return handle;
  std::lock_guard lock(lock_);
  timers_.push_back({handle, {}, false});
  return handle;
}

int TSerTriggers::SetTimer(int handle, int ticks, bool activate) {
  std::lock_guard lock(lock_);
  TTimerTrigger* t = FindTrigger(timers_, handle);
  if (!t) return SerErr::BadTriggerHandle;
  // Restarts the countdown from the current tick.
  NewTimer(t->Timer, ticks);
  t->Active = activate;
  return SerErr::Ok;
}

int TSerTriggers::AddStatus(int kind) {
  if (kind < SerStatus::ModemStatus || kind > SerStatus::OutSent) return SerErr::BadArgument;
  const int handle = NewHandle(kind);
  if (handle < 0) return handle;
  std::lock_guard lock(lock_);
  status_.push_back({handle, 0, 0, false});
  return handle;
}

int TSerTriggers::SetStatus(int handle, int value, bool activate, int lines) {
  std::lock_guard lock(lock_);
  TStatusTrigger* t = FindTrigger(status_, handle);
  if (!t) return SerErr::BadTriggerHandle;
  t->Value = value;
  t->ModemLines = lines;
  t->Active = activate;
  // Arming an OutSent trigger discards an earlier flag, so only blocks queued afterwards fire it.
  if ((handle & SerStatus::KindMask) == SerStatus::OutSent) outputSent_ = false;
  UpdateWatchOutputLocked();
  return SerErr::Ok;
}

bool TSerTriggers::Remove(int handle) {
  std::lock_guard lock(lock_);
  // The kind bits pick the list. A data handle falls into status_, is not found there, and returns
  // false.
  return (handle & SerStatus::KindMask) == SerTriggerKind::Timer ? EraseTrigger(timers_, handle)
                                                                  : EraseTrigger(status_, handle);
}

void TSerTriggers::SaveTo(TTriggerSet& set) {
  std::lock_guard lock(lock_);
  set.Timers = timers_;
  set.Status = status_;
  set.NextSerial = nextSerial_;
}

void TSerTriggers::RestoreFrom(const TTriggerSet& set) {
  std::lock_guard lock(lock_);
  timers_ = set.Timers;
  status_ = set.Status;
  nextSerial_ = set.NextSerial;
  UpdateWatchOutputLocked();
}

void TSerTriggers::UpdateWatchOutputLocked() {
  watchOutput_ = std::any_of(status_.begin(), status_.end(), [](const TStatusTrigger& s) {
    // Kinds 3 to 5 all depend on the output ring.
    return s.Active && (s.Handle & SerStatus::KindMask) >= SerStatus::OutbuffFree;
  });
}

std::vector<TTriggerMessage> TSerTriggers::Check(TSerLineControl& line, TSerOutputRing& out) {
  std::vector<TTriggerMessage> fired;
  // Line state is read before lock_ is taken, which keeps the documented lock order.
  const int lines = line.Lines();
  const int errors = line.PendingErrors();
  std::lock_guard lock(lock_);
  for (TStatusTrigger& t : status_) {
    if (!t.Active) continue;
    int value = 0;
    bool holds = false;
    switch (t.Handle & SerStatus::KindMask) {
      // Fires when a watched line differs from its level at arming time; lines outside
      // SerModem::Lines are ignored.
      case SerStatus::ModemStatus: holds = ((lines ^ t.ModemLines) & t.Value & SerModem::Lines) != 0; break;
      case SerStatus::LineError: holds = (errors & t.Value) != 0; break;
      case SerStatus::OutbuffFree:
        value = out.Free();
        holds = value >= t.Value;
        break;
      case SerStatus::OutbuffUsed:
        value = out.Used();
        holds = value <= t.Value;
        break;
      // exchange consumes the flag, so one queued block fires only one trigger.
      case SerStatus::OutSent: holds = outputSent_.exchange(false); break;
      default: break;
    }
    if (!holds) continue;
    t.Active = false;
    fired.push_back({SerMsg::Status, t.Handle, value});
  }
  const int32_t now = CurrentTick();
  for (TTimerTrigger& t : timers_) {
    if (!t.Active || !TimerExpired(t.Timer, now)) continue;
    t.Active = false;
    fired.push_back({SerMsg::Timer, t.Handle, 0});
  }
  // Only disarming can change watchOutput_, so the update is needed only when something fired.
  if (!fired.empty()) UpdateWatchOutputLocked();
  return fired;
}

std::chrono::milliseconds TSerTriggers::TimerWait() {
  std::lock_guard lock(lock_);
  int32_t ticks = kMaxTimerTicks;
  const int32_t now = CurrentTick();
  for (const TTimerTrigger& t : timers_)
    if (t.Active) ticks = std::min(ticks, TicksLeft(t.Timer, now));
  // No active timer gives a one-hour wait.
  if (ticks == kMaxTimerTicks) return std::chrono::hours(1);
  // Waits at least 1 ms, so an expired timer (0 left) causes a short wait rather than a zero one.
  // 3 ticks left gives 165 ms.
  return std::chrono::milliseconds(std::max<int64_t>(1, int64_t{ticks} * kTickMs));
}
