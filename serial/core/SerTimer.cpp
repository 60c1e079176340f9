/*
 * Reads time as 55 ms ticks of a 32-bit millisecond counter and runs countdown timers in those
 * ticks. All tick differences are taken modulo one turn of the counter, so timers keep working
 * across the wrap. NewTimer records the start and the expiry tick; TimerExpired and TicksLeft
 * compare the elapsed ticks against the timer's duration.
 */
#include "serial/core/SerTimer.h"

#include <algorithm>
#include <chrono>

namespace {

// Forward distance from one tick to the next, modulo one turn; from kTicksPerTurn - 2 to 3 gives
// 5.
int32_t Elapsed(int32_t from, int32_t to) {
  const int32_t d = to - from;
  return d < 0 ? d + kTicksPerTurn : d;
}

}  // namespace

int32_t CurrentTick() {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now().time_since_epoch());
  // The uint32_t cast is the 32-bit wrap; dividing by 55 gives ticks from 0 up to about 78
  // million.
  return static_cast<int32_t>(static_cast<uint32_t>(ms.count()) / kTickMs);
}

void NewTimer(TEventTimer& timer, int32_t ticks, int32_t now) {
  ticks = std::clamp<int32_t>(ticks, 0, kMaxTimerTicks);
  timer.StartTick = now;
  // With now 10 ticks before the end of the turn and ticks 20, ExpireTick is 10.
  timer.ExpireTick = (now + ticks) % kTicksPerTurn;
}

// Past the expiry, or so long past that the counter came round again.
bool TimerExpired(const TEventTimer& timer, int32_t now) {
  const int32_t elapsed = Elapsed(timer.StartTick, now);
  return elapsed > Elapsed(timer.StartTick, timer.ExpireTick) || elapsed > kMaxTimerTicks;
}

int32_t TicksLeft(const TEventTimer& timer, int32_t now) {
  if (TimerExpired(timer, now)) return 0;
  // The +1 makes the expiry tick itself count as 1 left, matching the strict > in TimerExpired.
  return Elapsed(timer.StartTick, timer.ExpireTick) - Elapsed(timer.StartTick, now) + 1;
}
