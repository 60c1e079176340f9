/*
 * Splits each read into pieces timed by when their bytes were first seen waiting. It also records
 * what still waits, for later reads to take.
 */
#include "link/readburst.h"

#include <algorithm>

std::vector<TReadBurst::TPiece> TReadBurst::Take(std::size_t taken, Clock::time_point now,
                                                 std::size_t waitingAfter) {
  std::vector<TPiece> pieces;
  while (taken > 0) {
    TPiece piece{taken, now};
    if (!waiting_.empty()) {
      TPiece& front = waiting_.front();
      piece = {std::min(taken, front.bytes), front.readAt};
      front.bytes -= piece.bytes;
      if (front.bytes == 0) waiting_.pop_front();
    }
    if (!pieces.empty() && pieces.back().readAt == piece.readAt)
      pieces.back().bytes += piece.bytes;
    else
      pieces.push_back(piece);
    taken -= piece.bytes;
  }
  std::size_t known = 0;
  for (const TPiece& piece : waiting_) known += piece.bytes;
  // Fewer waiting than were seen can only be another stream: nothing known holds.
  if (waitingAfter < known) {
    Reset();
    known = 0;
  }
  // Only the excess is new: with 100 bytes known and 150 waiting, 50 bytes join the queue stamped
  // now.
  if (waitingAfter > known) waiting_.push_back({waitingAfter - known, now});
  return pieces;
}
