#pragma once
// When the bytes of a link that takes at most a budget per pass of the event loop
// came. Bytes that were already waiting when one read took its share came no later
// than that read: they keep its time, however many passes later they are taken, so
// that replies read in one burst share one time however long the burst.
#include <chrono>
#include <cstddef>
#include <deque>
#include <vector>

class TReadBurst {
 public:
  using Clock = std::chrono::steady_clock;
  struct TPiece {
    std::size_t bytes = 0;
    Clock::time_point readAt;
  };

  // taken bytes were read at now, and waitingAfter bytes still wait behind them.
  // The taken bytes in order, each piece with its time.
  std::vector<TPiece> Take(std::size_t taken, Clock::time_point now, std::size_t waitingAfter);
  // A new connection: nothing is known to wait.
  void Reset() { waiting_.clear(); }

 private:
  std::deque<TPiece> waiting_;  // oldest first, each with the read that first saw it waiting
};
