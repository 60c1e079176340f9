// Bytes that waited behind a read budget keep the time of the read that found
// them waiting, however many reads later they are taken.
#include "link/readburst.h"

#include <gtest/gtest.h>

namespace {

using Clock = TReadBurst::Clock;
using std::chrono::milliseconds;

// One call to Take: the bytes taken, the read's time in ms after start, the bytes still waiting
// afterwards, and the pieces expected back as byte count and stamp time.
struct TRead {
  std::size_t taken;
  int atMs;
  std::size_t waitingAfter;
  std::vector<std::pair<std::size_t, int>> pieces;  // bytes, time in ms
};

TEST(TReadBurst, BytesFoundWaitingKeepTheTimeTheyWereFirstSeen) {
  const struct {
    const char* name;
    std::vector<TRead> reads;
  } cases[] = {
      {"nothing waits: each read is its own time", {{100, 0, 0, {{100, 0}}}, {50, 10, 0, {{50, 10}}}}},
      {"a burst over three reads shares the first's time",
       {{16384, 0, 20000, {{16384, 0}}}, {16384, 3, 3616, {{16384, 0}}}, {3616, 6, 0, {{3616, 0}}}}},
      {"bytes come behind the burst meanwhile",
       {{16384, 0, 1000, {{16384, 0}}}, {1500, 4, 0, {{1000, 0}, {500, 4}}}}},
      {"what came during a read is stamped by the read that sees it",
       {{16384, 0, 1000, {{16384, 0}}}, {16384, 5, 4000, {{1000, 0}, {15384, 5}}}, {4000, 9, 0, {{4000, 5}}}}},
  };
  // In the last case the second read first takes the 1000 left from the first read, stamped 0,
  // then 15384 new bytes stamped 5. The 4000 still waiting keep 5 at the read at 9.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TReadBurst burst;
    const Clock::time_point start = Clock::now();
    for (const TRead& read : c.reads) {
      const auto pieces = burst.Take(read.taken, start + milliseconds(read.atMs), read.waitingAfter);
      ASSERT_EQ(pieces.size(), read.pieces.size());
      for (std::size_t i = 0; i < pieces.size(); ++i) {
        EXPECT_EQ(pieces[i].bytes, read.pieces[i].first);
        EXPECT_EQ(pieces[i].readAt, start + milliseconds(read.pieces[i].second));
      }
    }
  }
}

TEST(TReadBurst, ANewConnectionForgetsWhatWaitedOnTheOldOne) {
  TReadBurst burst;
  const Clock::time_point start = Clock::now();
  burst.Take(16384, start, 5000);
  // After Reset, the 5000 that waited are forgotten, so the next read is one piece stamped at its
  // own time, 7 ms.
  burst.Reset();
  const auto pieces = burst.Take(10, start + milliseconds(7), 0);
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_EQ(pieces[0].readAt, start + milliseconds(7));
}

}  // namespace
