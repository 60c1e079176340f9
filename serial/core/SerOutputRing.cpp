/*
 * A byte ring between senders and one writer thread. Put copies whole blocks in under the lock and
 * wakes the writer, which takes every pending byte at once, resets the ring and writes its copy to
 * the device without the lock. Flush bumps a generation that the writer checks between writes, and
 * WaitDrained polls the ring, writerBusy_ and the device.
 */
#include "serial/core/SerOutputRing.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "serial/core/SerErrorCodes.h"
#include "serial/core/SerLineControl.h"

void TSerOutputRing::Allocate(size_t size) {
  std::lock_guard lock(lock_);
  ring_.assign(size, 0);
  head_ = tail_ = 0;
  full_ = false;
}

int TSerOutputRing::UsedLocked() const {
  // full_ tells a full ring from an empty one, as both have head_ equal to tail_. For example,
  // size 8 with head 2 and tail 6 gives 4 used.
  if (full_) return static_cast<int>(ring_.size());
  if (head_ >= tail_) return static_cast<int>(head_ - tail_);
  return static_cast<int>(head_ + ring_.size() - tail_);
}

int TSerOutputRing::Used() {
  std::lock_guard lock(lock_);
  return UsedLocked();
}

int TSerOutputRing::Free() {
  std::lock_guard lock(lock_);
  return static_cast<int>(ring_.size()) - UsedLocked();
}

int TSerOutputRing::Put(const uint8_t* data, size_t count) {
  {
    std::lock_guard lock(lock_);
    const size_t free = ring_.size() - static_cast<size_t>(UsedLocked());
    if (free < count) return SerErr::OutputBufferTooSmall;
    const size_t first = std::min(count, ring_.size() - head_);
    std::memcpy(ring_.data() + head_, data, first);
    std::memcpy(ring_.data(), data + first, count - first);
    head_ = (head_ + count) % ring_.size();
    // Filling the free room exactly makes head_ meet tail_, and only full_ then marks the ring as
    // full.
    if (free == count) full_ = true;
  }
  ready_.notify_one();
  return SerErr::Ok;
}

void TSerOutputRing::Flush() {
  std::lock_guard lock(lock_);
  head_ = tail_ = 0;
  full_ = false;
  ++flushGeneration_;
}

void TSerOutputRing::WakeWriter() {
  { std::lock_guard lock(lock_); }
  ready_.notify_all();
}

void TSerOutputRing::RunWriter(TSerDevice& device, const std::atomic<bool>& kill, const std::function<void()>& taken,
                               const std::function<void(int)>& fail) {
  std::vector<uint8_t> block;
  while (!kill) {
    uint64_t generation;
    {
      std::unique_lock lock(lock_);
      ready_.wait(lock, [&] { return kill || UsedLocked() > 0; });
      if (kill) return;
      const size_t used = static_cast<size_t>(UsedLocked());
      block.resize(used);
      const size_t first = std::min(used, ring_.size() - tail_);
      std::memcpy(block.data(), ring_.data() + tail_, first);
      std::memcpy(block.data() + first, ring_.data(), used - first);
      // Every byte was taken, so the indexes restart at zero.
      head_ = tail_ = 0;
      full_ = false;
      generation = flushGeneration_;
      writerBusy_ = true;
    }
    taken();
    size_t done = 0;
    while (done < block.size() && !kill) {
      {
        std::lock_guard lock(lock_);
        // A Flush since the take drops the rest of this block.
        if (generation != flushGeneration_) break;
      }
      const int n = device.Write(block.data() + done, block.size() - done);
      if (n < 0) {
        writerBusy_ = false;
        return fail(n);
      }
      done += static_cast<size_t>(n);
      if (n == 0) {
        const int ready = device.WaitWritable(SerWait::Forever);
        // Being woken also drops the rest of the block.
        if (ready == SerWait::Woken) break;
        if (ready < 0) {
          writerBusy_ = false;
          return fail(ready);
        }
      }
    }
    writerBusy_ = false;
  }
}

// Changing the line under bytes still on their way would garble them: those in the
// ring, those the writer holds, and those the device has yet to send.
void TSerOutputRing::WaitDrained(TSerDevice& device, const std::atomic<bool>& kill, const TSerLineState& line) {
  for (int i = 0; i < 5000 && !kill && (Used() > 0 || writerBusy_ || device.OutputCount() > 0); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  if (line.Baud <= 0) return;
  // Waits for 18 characters on the line. At 10 bits and 9600 baud this is 18750 µs; at 921600 baud
  // it is 195 µs, doubled to 390.
  long long micros = 18LL * BitsPerChar(line) * 1000000LL / line.Baud;
  if (micros < 1000) micros *= 2;
  std::this_thread::sleep_for(std::chrono::microseconds(micros));
}
